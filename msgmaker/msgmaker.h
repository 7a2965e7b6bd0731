// The message maker: start-up screen, editing loop, line operations,
// message file and save dialogue, over the program-wide variables of state.h.
#pragma once

#include <cstdint>

#include "msgmaker/message_file.h"
#include "msgmaker/screen_layout.h"
#include "msgmaker/state.h"

namespace mm {

// The key help at the top left, one line a row from kHelpTop, and the key
// each line names (a code, or 0 and a scan code).
struct HelpLine {
  const char* text;
  uint8_t code, scan;
};
constexpr int kHelpCount = 6;
extern const HelpLine kHelpLines[kHelpCount];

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

// Writes the message as it stands to kSaveName in the data file's layout:
// the window rows (or those the dialogue took off the screen) up to the
// last that is not blank, that one trimmed, and the answers given so far.
// Nothing when the message is blank or the dialogue has saved it already.
// Run when the terminal goes away or SIGTERM comes.
void save_on_hangup();

// Runs the dialogue after F10; returns the program's exit status.
int save_dialogue();

}  // namespace mm
