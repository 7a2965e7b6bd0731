// The message maker: start-up screen, editing loop, line operations,
// message file and save dialogue, over the program-wide variables below.
#pragma once

#include <array>
#include <cstdint>

#include "textutil/pstring.h"

namespace mm {

// Window geometry on the 80x25 screen.
constexpr int kWinLeft = 20, kWinTop = 3, kWinWidth = 40, kWinHeight = 20;
constexpr int kOverflowCol = kWinLeft + kWinWidth;  // screen column 60

// Slots 1-20 of the message lines (slot 0 unused).
using LineTable = std::array<textutil::Str40, kWinHeight + 1>;

struct Globals {
  // Set once by the start-up screen.
  uint16_t screen_base = 0;
  uint16_t saved_attr = 0;
  // The editing position and the end flag of the editing loop. edit_x is
  // 41 between two keys after a character was typed in column 40.
  int16_t edit_x = 0, edit_y = 0;
  bool done = false;
  // The save dialogue's answers and the length of the text written.
  int16_t kept_lines = 0;
  textutil::Str255 signature, exec_name;
  int16_t text_length = 0;
  LineTable lines{};
};

extern Globals g;

// Character byte of window cell (x, y), x = 41 being the overflow cell.
uint8_t win_char(int x, int y);
void set_win_char(int x, int y, uint8_t c);

// The key help at the top left, one line a row from row 3, and the key
// each line names (a code, or 0 and a scan code).
struct HelpLine {
  const char* text;
  uint8_t code, scan;
};
constexpr int kHelpTop = 3, kHelpCount = 6;
extern const HelpLine kHelpLines[kHelpCount];

// The chart of all codes: 16 a row, code 0 at its top left.
constexpr int kChartLeft = 65, kChartTop = 4, kChartWidth = 16, kChartHeight = 16;

uint16_t choose_screen_base(uint16_t screen_mode);
void draw_editor_screen();

void bump();
void editing_loop();

// What the loop does with one code, shared by the mouse and the paste:
// the code stored in the cell at the editing position as ESC then that
// key stores it, then a step forward (the edge beep in the last cell).
void enter_literal(uint8_t code);
// ESC: the next key (or chart click) is entered literally.
void escape_key();
// An extended key by its scan code, as after a 0 from read_key.
void extended_key(uint8_t scan);

void delete_char();
void insert_blank();
void clear_to_end();
void center_line();
void delete_line();
void insert_line();

// The data file, always in the current directory.
inline constexpr char kFileName[] = "vorntal2.dat";
constexpr int kHeaderBytes = 80;
constexpr int kMaxText = kWinWidth * kWinHeight;

// A left button press at screen cell (col, row): a chart glyph enters its
// code, a window cell becomes the editing position, a help line acts as
// its key; anything else does nothing.
struct ClickTarget {
  enum Kind : uint8_t { kNothing, kChart, kWindow, kHelp };
  Kind kind = kNothing;
  uint8_t code = 0;  // kChart: the code; kHelp: the key's code
  uint8_t scan = 0;  // kHelp: the scan code of a key with code 0
  int x = 0, y = 0;  // kWindow: the window cell
};
ClickTarget click_target(int col, int row);
void click(int col, int row);
// A click while ESC waits for its key: a chart glyph gives its code, a
// help line its key's code, both entered literally (true); a window cell
// only moves the position, and the wait goes on (false), as it does for
// clicks elsewhere.
bool click_literal(int col, int row);

// A paste, one character at a time (Unicode code points). Each one with a
// glyph is entered as ESC then it would be; CR, LF and CR LF go to the
// next row, a tab to the next tab stop. It stops in the last cell.
struct Paste {
  bool stopped = false;   // the last cell was reached, or row 20 left
  bool skipped = false;   // a character without a glyph was passed over
  bool after_cr = false;  // an LF now completes a CR LF
  bool wrapped = false;   // column 40 was just filled: a line break only ends the row
};
void paste_char(Paste& p, char32_t ch);
// Reads a paste that read_input began to its end and applies it.
void paste();
// Ends a paste: one beep when a character was skipped.
void paste_end(Paste& p);

// F5: the file read back into the LineTable and drawn into the window,
// or the low beep when it cannot be read.
void load_message();

// Result of reading the data file into the LineTable.
struct LoadResult {
  enum Outcome : uint8_t {
    kLoaded,      // the table holds the text, blank-filled
    kCannotOpen,  // missing, read-only or not a plain file; error says why
    kNoHeader,    // shorter than its 80-byte header
  };
  Outcome outcome = kLoaded;
  int error = 0;
  bool ok() const { return outcome == kLoaded; }
};
// Fills slots 1-20 of lines from the file; on failure lines is unchanged.
LoadResult read_message_file(LineTable& lines);

// Result of writing the data file: 0, or the system's error number.
struct WriteResult {
  int error = 0;
  bool ok() const { return error == 0; }
};
WriteResult write_message_file(const textutil::Str255& signature, const textutil::Str255& exec_name,
                               const LineTable& lines, int kept_lines);

// Runs the dialogue after F10; returns the program's exit status.
int save_dialogue();

}  // namespace mm
