// The text console: an 80x25 cell screen with one window, a cursor, an attribute byte, keys, line entry, speaker
// and break handling, all in memory; the terminal is reached only through backend.h, so tests run it on a script.
#pragma once

#include <cstdint>
#include <string_view>

#include "textutil/textutil.h"

namespace con {

// 80x25 cells of 2 bytes, the character first, then its attribute.
constexpr int kCols = 80;
constexpr int kRows = 25;
constexpr int kCellBytes = 2;
constexpr int kRowBytes = kCols * kCellBytes;
constexpr int kScreenBytes = kRows * kRowBytes;

// Byte offset of the cell at screen column col, row row (both from 1).
constexpr int cell_offset(int col, int row) { return (row - 1) * kRowBytes + (col - 1) * kCellBytes; }

// Text modes: colour, monochrome, and the mark added to a mode whose screen has more than 25 rows.
constexpr uint16_t kColourMode = 3, kMonoMode = 7, kMoreRowsMode = 256;
// Light grey on black: what a terminal shows before any colour is set.
constexpr uint8_t kPlainAttr = 7;

// Paragraphs of the two PC text buffers; the console shows the colour one.
constexpr uint16_t kMonoSegment = 0xB000, kColourSegment = 0xB800;

struct State {
  uint8_t screen[kScreenBytes]{};
  int win_x1 = 1, win_y1 = 1, win_x2 = kCols, win_y2 = kRows;  // screen coords
  int cur_x = 1, cur_y = 1;  // screen coords, always inside the window
  uint8_t text_attr = 7;
  uint16_t screen_mode = 3;
  int pending_scan = -1;     // scan code owed by read_key after a 0
  bool input_ended = false;  // Ctrl+Z seen with eof_check on
  bool in_paste = false;     // read_input gave a paste not yet read to its end
  struct {
    bool break_check = false, eof_check = false, snow_check = false, direct_output = true;
  } settings{};
};

State& state();

// Starts the console: the screen blank in start_attr, the window the whole screen, cursor at (1, 1).
void console_init(uint16_t mode, uint8_t start_attr);

// Direct cell access by screen column and row (1-based).
uint8_t* video_memory(uint16_t segment);
uint8_t cell_char(int col, int row);
uint8_t cell_attr(int col, int row);
void set_cell_attr(int col, int row, uint8_t a);

void set_window(int x1, int y1, int x2, int y2);
void clear_window();
void move_cursor(int x, int y);
int cursor_column();
int cursor_row();
void set_foreground(int c);
void set_background(int c);

// Output at the cursor in text_attr, with the controls 7, 8, 10 and 13.
void console_write(uint8_t c);
void console_write(std::string_view s);
template <std::size_t N>
void console_write(const textutil::PString<N>& s) { console_write(s.view()); }
void console_write_number(long value, int width = 0);
void console_line_end();

// Keyboard. read_key_literal takes Ctrl+C as code 3 instead of a break.
uint8_t read_key();
uint8_t read_key_literal();

// After a key without a character read_key gives 0 and owes the key's scan code to the next read;
// owe_scan_code makes the next read give scan as if such a key had come.
bool scan_code_owed();
void owe_scan_code(uint8_t scan);

// What the editor reads: a key as read_key gives it, a left button press at a screen cell, or a paste (its
// characters from read_paste_char). read_key passes over clicks and pastes, so they never become typed text.
struct Input {
  enum Kind : uint8_t { kKey, kClick, kPaste };
  Kind kind = kKey;
  uint8_t code = 0;
  int col = 0, row = 0;  // kClick: the screen cell
};
Input read_input();
Input read_input_literal();  // Ctrl+C as code 3, as read_key_literal
// The next character of the paste, false at its end. No frame is drawn while a paste is read, so it shows at once.
bool read_paste_char(char32_t& ch);
// Mouse reports and bracketed paste, for as long as the editor runs.
void set_pointer_input(bool on);

// Line entry with echo, at most 126 characters.
textutil::Str255 input_line();
int32_t input_number();

// The number in one word: optional sign and decimal digits, or "$" and hex digits, within 32 bits; else 0.
int32_t parse_number_word(const uint8_t* word, int n);

void tone_on(int hz);
void tone_off();
void wait_ms(int ms);

// What the program keeps of its work when the terminal goes away (a hang-up, end of file or an error on it) or
// SIGTERM ends it: set once by the program, run by the backend before it ends. Not on a break.
void set_hangup_save(void (*save)());
void run_hangup_save();
// One line the backend shows below the picture once it has given the terminal back, where it can still be seen:
// where the hang-up save put the message. The text must live until the program ends.
void set_exit_note(const char* line);
const char* exit_note();

// Ends the program: the last frame is drawn and the terminal restored.
[[noreturn]] void console_exit(int status);

}  // namespace con
