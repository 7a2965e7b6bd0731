#include "msgmaker/editor.h"

#include <algorithm>
#include <cstring>

#include "console/pc/cp437.h"
#include "textutil/textutil.h"

namespace mm {

namespace {

using textutil::kBlank;

void sound(int hz, int ms) {
  con::tone_on(hz);
  con::wait_ms(ms);
  con::tone_off();
}

// One cell forward (d 1) or back (d -1) in reading order; false, with the edge beep, past either end.
bool step(int d) {
  const int cell = (g.edit_y - 1) * kWinWidth + (g.edit_x - 1) + d;
  if (cell < 0 || cell >= kWinWidth * kWinHeight) {
    bump();
    return false;
  }
  g.edit_x = static_cast<int16_t>(cell % kWinWidth + 1);
  g.edit_y = static_cast<int16_t>(cell / kWinWidth + 1);
  return true;
}

// One row down (d 1) or up (d -1); false, with the edge beep, past the last or the first row.
bool row_step(int d) {
  if (g.edit_y + d < 1 || g.edit_y + d > kWinHeight) {
    bump();
    return false;
  }
  g.edit_y = static_cast<int16_t>(g.edit_y + d);
  return true;
}

// End goes one column past the row's last non-blank character.
void end_of_row() {
  g.edit_x = kWinWidth;
  while (win_char(g.edit_x, g.edit_y) == kBlank && g.edit_x > 1) --g.edit_x;
  if (win_char(g.edit_x, g.edit_y) != kBlank && g.edit_x < kWinWidth) ++g.edit_x;
}

// The code into the editing cell as after ESC, then a step forward (the edge beep in the last cell).
void enter_literal(uint8_t code) {
  set_win_char(g.edit_x, g.edit_y, code);
  step(1);
}

// An extended key by its scan code, as after a 0 from read_key.
void extended_key(uint8_t scan) {
  switch (scan) {
    case con::kScanF1: center_line(); break;
    case con::kScanF5: load_message(); break;
    case con::kScanF7: delete_line(); break;
    case con::kScanF8: insert_line(); break;
    case con::kScanF10: g.done = true; break;
    case con::kScanHome: g.edit_x = 1; break;
    case con::kScanUp: row_step(-1); break;
    case con::kScanLeft: step(-1); break;
    case con::kScanRight: step(1); break;
    case con::kScanEnd: end_of_row(); break;
    case con::kScanDown: row_step(1); break;
    case con::kScanIns: insert_blank(); break;
    case con::kScanDel: delete_char(); break;
    case con::kScanCtrlEnd: clear_to_end(); break;
    default: break;
  }
}

// One key code by the loop's table.
void typed_key(uint8_t key) {
  if (key == con::kCodeEsc) {
    escape_key();
  } else if (key >= 32 && key <= 125) {
    if (g.edit_x == kWinWidth && g.edit_y == kWinHeight) {
      bump();
    } else {
      con::console_write(key);
      ++g.edit_x;
    }
  } else if (key == con::kCodeBackspace) {
    if (step(-1)) delete_char();
  } else if (key == con::kCodeEnter || key == con::kCodeLineFeed) {
    // LF too: alacritty's keypad Enter and Ctrl+J send it.
    if (row_step(1)) g.edit_x = 1;
  } else if (key == 0) {
    extended_key(con::read_key());
  }
}

void blank_row(int y) {
  for (int x = 1; x <= kWinWidth; ++x) set_win_char(x, y, kBlank);
}

void copy_row(int from, int to) {
  for (int x = 1; x <= kWinWidth; ++x) set_win_char(x, to, win_char(x, from));
}

// A click while ESC waits: a chart glyph or a help line is entered literally
// (true); a window cell only moves the position and the wait goes on (false).
bool click_literal(int col, int row) {
  const ClickTarget t = click_target(col, row);
  if (t.kind == ClickTarget::kWindow) click(col, row);
  if (t.kind != ClickTarget::kChart && t.kind != ClickTarget::kHelp) return false;
  // A help line as ESC then its key: its code, and for a function key the scan code then owed.
  enter_literal(t.code);
  if (t.kind == ClickTarget::kHelp && t.code == 0) con::owe_scan_code(t.scan);
  return true;
}

// Reads a paste that read_input began to its end and applies it.
void paste() {
  Paste p;
  char32_t ch;
  while (con::read_paste_char(ch)) paste_char(p, ch);
  paste_end(p);
}

}  // namespace

void escape_key() {
  // Any code at all, Ctrl+C included, goes into the cell as it is; so does
  // the code of a chart glyph clicked, and a paste is literal anyway.
  con::Input in;
  do {
    in = con::read_input_literal();
  } while (in.kind == con::Input::kClick && !click_literal(in.col, in.row));
  if (in.kind == con::Input::kKey) enter_literal(in.code);
  else if (in.kind == con::Input::kPaste) paste();
}

void bump() { sound(500, 100); }

void load_message() {
  if (!read_message_file(g.lines).ok()) {
    sound(250, 55);  // lower and shorter than the edge beep: no message file to open
    return;
  }
  // Straight into the cells, so 7, 8, 10 and 13 show as glyphs as after ESC; cell (40, 20) keeps
  // what it showed, as a redraw through the console would have to, and the cursor ends there.
  g.lines[kLineCount].truncate(kLineWidth - 1);
  const uint8_t attr = con::state().text_attr;
  for (int y = 1; y <= kLineCount; ++y) {
    for (int x = 1; x <= g.lines[y].len; ++x) {
      set_win_char(x, y, g.lines[y].chars[x - 1]);
      con::set_cell_attr(win_screen_col(x), win_screen_row(y), attr);
    }
  }
  con::move_cursor(kWinWidth, kWinHeight);
}

void editing_loop() {
  undo_start();
  con::set_pointer_input(true);
  while (!g.done) {
    // The console ignores a position outside the window (0 at the start, 41 after typing in
    // column 40), so reading it back puts the editing position where its cursor really is.
    con::move_cursor(g.edit_x, g.edit_y);
    g.edit_x = static_cast<int16_t>(con::cursor_column());
    g.edit_y = static_cast<int16_t>(con::cursor_row());
    undo_note();

    // A scan code owed after ESC is typed as a character, never undo or redo; a click and a paste are one step each.
    const bool owed_scan = con::scan_code_owed();
    const con::Input in = con::read_input();
    if (in.kind == con::Input::kClick) click(in.col, in.row);
    else if (in.kind == con::Input::kPaste) paste();
    else if (in.code == con::kCodeCtrlZ && !owed_scan) undo_back();
    else if (in.code == con::kCodeCtrlY && !owed_scan) undo_forward();
    else typed_key(in.code);
  }
  con::set_pointer_input(false);
  con::set_window(1, 1, con::kCols, con::kRows);
  con::move_cursor(1, 1);
}

// The overflow cell feeds column 40 and keeps its character.
void delete_char() {
  for (int k = g.edit_x; k < kWinWidth; ++k) set_win_char(k, g.edit_y, win_char(k + 1, g.edit_y));
  set_win_char(kWinWidth, g.edit_y, overflow_char(g.edit_y));
}

// Column 40's character goes into the overflow cell, outside the message.
void insert_blank() {
  set_overflow_char(g.edit_y, win_char(kWinWidth, g.edit_y));
  // Right to left, so no character is overwritten before it has moved.
  for (int k = kWinWidth - 1; k >= g.edit_x; --k) set_win_char(k + 1, g.edit_y, win_char(k, g.edit_y));
  set_win_char(g.edit_x, g.edit_y, kBlank);
}

void clear_to_end() {
  for (int k = g.edit_x; k <= kWinWidth; ++k) set_win_char(k, g.edit_y, kBlank);
}

void center_line() {
  textutil::PString<kWinWidth> row;
  for (int x = 1; x <= kWinWidth; ++x) row.push_back(win_char(x, g.edit_y));
  const textutil::PString<kWinWidth> centred = textutil::center(textutil::trim(row), kWinWidth);
  for (int x = 1; x <= kWinWidth; ++x) set_win_char(x, g.edit_y, centred[x - 1]);
}

// Rows move in columns 1-40 only: the overflow cells stay on their screen rows.
void delete_line() {
  const int r = con::cursor_row();
  for (int i = r + 1; i <= kWinHeight; ++i) copy_row(i, i - 1);  // top down
  blank_row(kWinHeight);
}

void insert_line() {
  const int r = con::cursor_row();
  for (int i = kWinHeight - 1; i >= r; --i) copy_row(i, i + 1);  // bottom up
  blank_row(r);
}

ClickTarget click_target(int col, int row) {
  constexpr int kChartBottom = kChartTop + kChartCodes / kChartPerRow - 1;
  if (col >= kChartLeft && col <= kChartRight && row >= kChartTop && row <= kChartBottom) {
    return {ClickTarget::kChart, static_cast<uint8_t>((row - kChartTop) * kChartPerRow + (col - kChartLeft))};
  }
  if (col >= kWinLeft && col <= kWinRight && row >= kWinTop && row <= kWinBottom) {
    return {.kind = ClickTarget::kWindow, .x = col - kWinLeft + 1, .y = row - kWinTop + 1};
  }
  if (row >= kHelpTop && row < kHelpTop + kHelpCount && col >= 1) {
    // Only on the line's text: the blanks after a short line are no key.
    const HelpLine& h = kHelpLines[row - kHelpTop];
    if (col <= static_cast<int>(std::strlen(h.text))) return {ClickTarget::kHelp, h.code, h.scan};
  }
  return {};
}

void click(int col, int row) {
  const ClickTarget t = click_target(col, row);
  switch (t.kind) {
    case ClickTarget::kChart: enter_literal(t.code); break;
    case ClickTarget::kWindow:
      g.edit_x = static_cast<int16_t>(t.x);
      g.edit_y = static_cast<int16_t>(t.y);
      con::move_cursor(t.x, t.y);  // shown there while a key is awaited
      break;
    case ClickTarget::kHelp:
      if (t.code == con::kCodeEsc) escape_key();
      else extended_key(t.scan);
      break;
    case ClickTarget::kNothing: break;
  }
}

void paste_char(Paste& p, char32_t ch) {
  if (p.stopped) return;
  const bool lf_of_crlf = p.after_cr && ch == U'\n';
  p.after_cr = ch == U'\r';
  if (lf_of_crlf) return;
  if (ch == U'\r' || ch == U'\n') {
    // Once column 40 was filled the position is on the next row already.
    if (p.wrapped) p.wrapped = false;
    else if (row_step(1)) g.edit_x = 1;
    else p.stopped = true;
    return;
  }
  p.wrapped = false;
  if (ch == U'\t') {
    // Tab stops every 8 columns; past the last, the last column, as a terminal's tab at its margin.
    g.edit_x = static_cast<int16_t>(std::min(kWinWidth, (g.edit_x - 1) / 8 * 8 + 9));
    return;
  }
  const int code = con::unicode_to_cp437(ch);
  if (code < 0) {
    p.skipped = true;
    return;
  }
  const bool last = g.edit_x == kWinWidth && g.edit_y == kWinHeight;
  enter_literal(static_cast<uint8_t>(code));  // beeps in the last cell
  if (last) p.stopped = true;
  else p.wrapped = g.edit_x == 1;
}

void paste_end(Paste& p) {
  if (p.skipped) bump();
  p = Paste{};
}

}  // namespace mm
