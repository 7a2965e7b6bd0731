// The editor's layout, its program-wide variables and every part of it, each under its file's name.
#pragma once

#include <cstdint>
#include <iterator>

#include "console/pc/console.h"
#include "console/pc/keycodes.h"
#include "datafile/message_file.h"

namespace mm {

// ---- The layout on the 80x25 screen. The edit window is screen columns
// 20-59, rows 3-22: window cell (x, y), from 1, is screen cell (x + 19, y + 2).
constexpr int kWinLeft = 20, kWinTop = 3, kWinWidth = kLineWidth, kWinHeight = kLineCount;
constexpr int kWinRight = kWinLeft + kWinWidth - 1;
constexpr int kWinBottom = kWinTop + kWinHeight - 1;

constexpr int win_screen_col(int x) { return kWinLeft + x - 1; }
constexpr int win_screen_row(int y) { return kWinTop + y - 1; }
constexpr int win_cell_offset(int x, int y) { return con::cell_offset(win_screen_col(x), win_screen_row(y)); }

// The overflow column, right of each window row outside the console window: never part of the message.
constexpr int kOverflowCol = kWinRight + 1;
constexpr int overflow_cell_offset(int y) { return con::cell_offset(kOverflowCol, win_screen_row(y)); }

constexpr int kHelpTop = 3;
constexpr int kRulerRow = kWinTop - 1;
constexpr int kLineNumberCol = kWinLeft - 3, kLineNumberWidth = 2;

// The character chart: 16 codes a row, each row's first code left of it.
constexpr int kChartTop = 4, kChartLeft = 65, kChartPerRow = 16;
constexpr int kChartRight = kChartLeft + kChartPerRow - 1;
constexpr int kChartLabelCol = 62, kChartLabelWidth = 3;
constexpr int kChartCodes = 256;

// The window light red on blue (attribute 28), the chart light red on black.
constexpr int kBlack = 0, kBlue = 1, kLightRed = 12;
constexpr uint8_t kForegroundBits = 15;

// ---- The program-wide variables. The console's own (screen_mode,
// break_check, eof_check, snow_check, direct_output, text_attr) are in con::State.
struct Globals {
  uint16_t screen_base = 0;
  uint16_t saved_attr = 0;
  // edit_x is 41 between two keys after a character was typed in column 40.
  int16_t edit_x = 0, edit_y = 0;
  bool done = false;
  // The save dialogue's answers and the length of the text written.
  int16_t kept_lines = 0;
  Signature signature;
  ExecName exec_name;
  int16_t text_length = 0;
  LineTable lines{};
  bool captured = false;  // the dialogue took the window into `lines`
  bool written = false;   // ... and saved it
};

extern Globals g;

// ---- editor_screen.cpp: the start-up screen and the window's cells.

// A key help line and the key it names (a code, or 0 and a scan code).
struct HelpLine {
  const char* text;
  uint8_t code, scan;
};
inline constexpr HelpLine kHelpLines[] = {
    {"ESC = Any char", con::kCodeEsc, 0}, {"F1  = Center", 0, con::kScanF1}, {"F5  = Load", 0, con::kScanF5},
    {"F7  = Del line", 0, con::kScanF7},  {"F8  = Ins line", 0, con::kScanF8}, {"F10 = Exit", 0, con::kScanF10},
};
constexpr int kHelpCount = std::size(kHelpLines);

uint16_t choose_screen_base(uint16_t screen_mode);
void draw_editor_screen();

// The character of window cell (x, y) and of row y's overflow cell, straight in the screen at screen_base.
uint8_t win_char(int x, int y);
void set_win_char(int x, int y, uint8_t c);
uint8_t overflow_char(int y);
void set_overflow_char(int y, uint8_t c);

// ---- editing_loop.cpp: keys, clicks and pastes until F10.

// The edge beep.
void bump();
void editing_loop();
// ESC: the next key (or chart click) is entered literally.
void escape_key();
// F5: the file read back into the window, or the low beep.
void load_message();

// The keys that change a row or the rows of the window.
void delete_char();
void insert_blank();
void clear_to_end();
void center_line();
void delete_line();
void insert_line();

// Left button presses. A chart glyph enters its code, a window cell becomes
// the editing position, a help line acts as its key.
struct ClickTarget {
  enum Kind : uint8_t { kNothing, kChart, kWindow, kHelp };
  Kind kind = kNothing;
  uint8_t code = 0;  // kChart: the code; kHelp: the key's code
  uint8_t scan = 0;  // kHelp: the scan code of a key with code 0
  int x = 0, y = 0;  // kWindow: the window cell
};
ClickTarget click_target(int col, int row);
void click(int col, int row);

// A paste, one code point at a time, each entered as after ESC; CR, LF and
// CR LF go to the next row, a tab to the next tab stop. It stops in the last cell.
struct Paste {
  bool stopped = false;   // the last cell was reached, or row 20 left
  bool skipped = false;   // a character without a glyph was passed over
  bool after_cr = false;  // an LF now completes a CR LF
  bool wrapped = false;   // column 40 was just filled: a line break only ends the row
};
void paste_char(Paste& p, char32_t ch);
// Ends a paste: one beep when a character was skipped.
void paste_end(Paste& p);

// ---- undo.cpp: undo and redo, the window rows and their overflow cells
// kept as whole pictures in a ring; when it is full the oldest step goes.
constexpr int kUndoSteps = 256;

// Forgets every step and takes the window as it stands as the start.
void undo_start();
// Between two keys, with the editing position read back from the console: a
// window that differs from the last picture makes the key just handled a
// step, and the position is noted as the one before the next key.
void undo_note();
// The window and position before the last step, or after the step last
// undone, or a beep; the screen is shown at the next key read.
void undo_back();
void undo_forward();

// ---- save_dialogue.cpp: the questions after F10, the save, and the rescue when the terminal goes.

// Returns the program's exit status.
int save_dialogue();
// The message as it stands and the answers given so far, unless it is blank
// or saved already. Run when the terminal goes away or SIGTERM comes.
void save_on_hangup();

}  // namespace mm
