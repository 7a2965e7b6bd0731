#include "console/pc/console.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "console/pc/backend.h"

namespace con {
namespace {

State g_state;
void (*g_hangup_save)() = nullptr;
const char* g_exit_note = nullptr;

constexpr int kLineMax = 126;

void present() { backend_present(g_state.screen, g_state.cur_x, g_state.cur_y); }

// The window's part of a screen row blanked in text_attr.
void blank_row(int row) {
  State& s = g_state;
  for (int col = s.win_x1; col <= s.win_x2; ++col) {
    s.screen[cell_offset(col, row)] = ' ';
    s.screen[cell_offset(col, row) + 1] = s.text_attr;
  }
}

// The cursor a row down; on the window's last row the rows move up by one instead, the new bottom row blank.
void line_feed() {
  State& s = g_state;
  if (s.cur_y < s.win_y2) {
    ++s.cur_y;
    return;
  }
  const int w = (s.win_x2 - s.win_x1 + 1) * kCellBytes;
  for (int row = s.win_y1; row < s.win_y2; ++row)
    std::memcpy(s.screen + cell_offset(s.win_x1, row), s.screen + cell_offset(s.win_x1, row + 1), w);
  blank_row(s.win_y2);
}

// Ctrl+C with break_check on: "^C", a line end, and the program ends.
[[noreturn]] void do_break() {
  g_state.settings.break_check = false;  // the caret is written, not checked again
  console_write("^C");
  console_line_end();
  console_exit(255);
}

// A key from the backend as read_key returns it; Ctrl+C and a break from outside end the program while
// break_check is on.
uint8_t key_code(const KeyEvent& k, bool literal) {
  State& s = g_state;
  if (s.settings.break_check && (k.brk || (k.code == kCodeCtrlC && !literal))) do_break();
  if (k.brk) return kCodeCtrlC;
  if (k.code == 0) s.pending_scan = k.scan;
  return k.code;
}

// The next input; keys_only (read_key) passes over clicks and what is left of a paste.
Input next_input(bool literal, bool keys_only) {
  State& s = g_state;
  if (s.pending_scan >= 0) return {Input::kKey, static_cast<uint8_t>(std::exchange(s.pending_scan, -1))};
  present();
  for (;;) {
    // A paste may begin where the editor reads input, not a literal key.
    const InputEvent e = backend_next_input(!literal && !keys_only);
    if (e.kind == InputEvent::kKey) return {Input::kKey, key_code(e.key, literal)};
    if (keys_only) continue;
    if (e.kind == InputEvent::kClick) return {Input::kClick, 0, e.col, e.row};
    if (e.kind == InputEvent::kPasteBegin) {
      s.in_paste = true;
      return {Input::kPaste};
    }
  }
}

}  // namespace

State& state() { return g_state; }

void console_init(uint16_t mode, uint8_t start_attr) {
  g_state = State{.text_attr = start_attr, .screen_mode = mode};
  clear_window();  // with the blink bit, which text_attr then loses
  g_state.text_attr = static_cast<uint8_t>(start_attr & 0x7F);
}

// Both PC text buffers name the one screen this console shows.
uint8_t* video_memory(uint16_t /*segment*/) { return g_state.screen; }

uint8_t cell_char(int col, int row) { return g_state.screen[cell_offset(col, row)]; }
uint8_t cell_attr(int col, int row) { return g_state.screen[cell_offset(col, row) + 1]; }
void set_cell_attr(int col, int row, uint8_t a) { g_state.screen[cell_offset(col, row) + 1] = a; }

void set_window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || x1 > x2 || x2 > kCols || y1 < 1 || y1 > y2 || y2 > kRows) return;
  State& s = g_state;
  s.win_x1 = x1;
  s.win_y1 = y1;
  s.win_x2 = x2;
  s.win_y2 = y2;
  s.cur_x = x1;
  s.cur_y = y1;
}

void clear_window() {
  State& s = g_state;
  for (int row = s.win_y1; row <= s.win_y2; ++row) blank_row(row);
  move_cursor(1, 1);
}

void move_cursor(int x, int y) {
  State& s = g_state;
  if (x < 1 || y < 1 || x > s.win_x2 - s.win_x1 + 1 || y > s.win_y2 - s.win_y1 + 1) return;
  s.cur_x = s.win_x1 + x - 1;
  s.cur_y = s.win_y1 + y - 1;
}

int cursor_column() { return g_state.cur_x - g_state.win_x1 + 1; }
int cursor_row() { return g_state.cur_y - g_state.win_y1 + 1; }

void set_foreground(int c) {
  uint8_t& a = g_state.text_attr;
  a = static_cast<uint8_t>((a & 0x70) | (c & 15) | (c > 15 ? 0x80 : 0));
}

void set_background(int c) {
  uint8_t& a = g_state.text_attr;
  a = static_cast<uint8_t>((a & 0x8F) | ((c & 7) << 4));
}

void console_write(uint8_t c) {
  State& s = g_state;
  if (s.settings.break_check && backend_break_requested()) do_break();
  switch (c) {
    case kCodeBell:
      present();
      backend_bell();
      return;
    case kCodeBackspace:
      if (s.cur_x > s.win_x1) --s.cur_x;
      return;
    case kCodeLineFeed:
      line_feed();
      return;
    case kCodeEnter:
      s.cur_x = s.win_x1;
      return;
    default:
      break;
  }
  s.screen[cell_offset(s.cur_x, s.cur_y)] = c;
  s.screen[cell_offset(s.cur_x, s.cur_y) + 1] = s.text_attr;
  if (++s.cur_x > s.win_x2) {
    s.cur_x = s.win_x1;
    line_feed();
  }
}

void console_write(std::string_view text) {
  for (char c : text) console_write(static_cast<uint8_t>(c));
}

void console_write_number(long value, int width) {
  textutil::DecimalBuf buf;
  console_write(textutil::decimal(value, static_cast<std::size_t>(std::max(width, 0)), buf));
}

void console_line_end() { console_write("\r\n"); }

bool scan_code_owed() { return g_state.pending_scan >= 0; }
void owe_scan_code(uint8_t scan) { g_state.pending_scan = scan; }

uint8_t read_key() { return next_input(false, true).code; }
uint8_t read_key_literal() { return next_input(true, true).code; }

Input read_input() { return next_input(false, false); }
Input read_input_literal() { return next_input(true, false); }

bool read_paste_char(char32_t& ch) {
  State& s = g_state;
  while (s.in_paste) {
    const InputEvent e = backend_next_input(true);
    if (e.kind == InputEvent::kPasteChar) {
      ch = e.ch;
      return true;
    }
    if (e.kind == InputEvent::kPasteEnd) s.in_paste = false;
    if (e.kind == InputEvent::kKey && e.key.brk && s.settings.break_check) do_break();
  }
  return false;
}

void set_pointer_input(bool on) { backend_pointer_input(on); }

textutil::Str255 input_line() {
  State& s = g_state;
  textutil::Str255 line;
  if (s.input_ended) return line;
  for (;;) {
    const uint8_t c = read_key();
    if (c == 0) read_key();  // the scan code of a key without a character, passed over below as c < 32
    // LF ends the answer as Enter does: alacritty's keypad Enter and Ctrl+J send it.
    if (c == kCodeEnter || c == kCodeLineFeed) {
      console_line_end();
      return line;
    }
    if (c == kCodeCtrlZ && s.settings.eof_check) {
      s.input_ended = true;
      return line;
    }
    if (c == kCodeBackspace || c == kCodeEsc) {
      // Backspace takes back the last character, ESC the whole line.
      const int keep = c == kCodeEsc || line.len == 0 ? 0 : line.len - 1;
      for (int i = keep; i < line.len; ++i) console_write("\b \b");
      line.truncate(keep);
      continue;
    }
    if (c < kCodeSpace || line.len >= kLineMax) continue;
    line.push_back(c);
    console_write(c);
  }
}

int32_t parse_number_word(const uint8_t* word, int n) {
  const char* p = reinterpret_cast<const char*>(word);
  const char* const end = p + std::max(n, 0);
  const auto whole = [end](std::from_chars_result r) { return r.ec == std::errc{} && r.ptr == end; };
  if (p < end && *p == '$') {
    // The value must fit 32 bits, not the digits: leading zeros are free, as they are in decimal.
    uint32_t u = 0;
    return whole(std::from_chars(p + 1, end, u, 16)) ? static_cast<int32_t>(u) : 0;
  }
  if (end - p > 1 && p[0] == '+' && p[1] != '-') ++p;
  int32_t v = 0;
  return whole(std::from_chars(p, end, v)) ? v : 0;
}

int32_t input_number() {
  for (;;) {
    const textutil::Str255 line = input_line();
    const uint8_t* const end = line.chars.data() + line.len;
    const uint8_t* const word = std::find_if(line.chars.data(), end, [](uint8_t c) { return c > 32; });
    const uint8_t* const word_end = std::find_if(word, end, [](uint8_t c) { return c <= 32; });
    if (word != end) return parse_number_word(word, static_cast<int>(word_end - word));
    if (g_state.input_ended) return 0;
  }
}

void tone_on(int hz) {
  if (hz <= 18) return;
  present();
  backend_tone(hz);
}

void tone_off() { backend_tone(0); }

void wait_ms(int ms) {
  present();
  backend_wait_ms(ms);
}

void console_exit(int status) {
  present();
  backend_exit(status);
}

void set_exit_note(const char* line) { g_exit_note = line; }
const char* exit_note() { return g_exit_note; }

void set_hangup_save(void (*save)()) { g_hangup_save = save; }

void run_hangup_save() {
  // Once: a save that itself meets the lost terminal ends there.
  void (*save)() = std::exchange(g_hangup_save, nullptr);
  if (save) save();
}

}  // namespace con
