/*
 * Drives the program through a Term. The typing helpers send their bytes and then settle, so that
 * what is read next from the screen model reflects the response; the length of quiet they ask for
 * depends on what the input sets off. Prompts are awaited by searching the whole screen for their
 * text.
 */
#include "tests/common/session.h"

namespace harness {

bool MsgmakerSession::editor_ready(const Term& t) {
  const int chart_bottom = mm::kChartTop + mm::kChartCodes / mm::kChartPerRow - 1;
  return t.cursor() == std::pair{mm::kWinLeft, mm::kWinTop} && t.row_text(chart_bottom).find("240") != std::string::npos &&
         t.row_text(mm::kWinBottom).find("20") != std::string::npos;
}

bool MsgmakerSession::start(const std::vector<std::string>& argv, int max_ms) {
  if (!t.spawn(argv, dir)) return false;
  if (!t.wait_for([&] { return editor_ready(t); }, max_ms)) return false;
  t.settle(40);
  return true;
}

void MsgmakerSession::keys(std::string_view bytes) {
  t.send(bytes);
  t.settle(40);
}

void MsgmakerSession::key(int k, int mods) {
  t.key(k, mods);
  t.settle(40);
}

// The 250 ms of quiet outlast the pause with the tone; the 40 ms of keys() could end inside it.
void MsgmakerSession::beeping(std::string_view bytes) {
  t.send(bytes);
  t.settle(250);
}

// The quiet after ESC keeps it from arriving together with the next bytes, which could then be
// read as one escape sequence.
void MsgmakerSession::esc_then(std::string_view bytes) {
  t.send("\x1b");
  t.settle(120);
  keys(bytes);
}

std::string MsgmakerSession::window_row(int y) const {
  std::string s;
  for (int x = 1; x <= mm::kWinWidth; ++x) s += utf8(t.cell(mm::win_screen_col(x), mm::win_screen_row(y)).ch);
  return s;
}

std::pair<int, int> MsgmakerSession::window_cursor() const {
  return {t.cursor().first - mm::kWinLeft + 1, t.cursor().second - mm::kWinTop + 1};
}

int find_row(const Term& t, std::string_view text) {
  // Rows count from 1, which leaves 0 free to mean none.
  for (int r = t.rows(); r >= 1; --r)
    if (t.row_text(r).find(text) != std::string::npos) return r;
  return 0;
}

bool MsgmakerSession::wait_screen(std::string_view text, int max_ms) {
  return t.wait_for([&] { return find_row(text) != 0; }, max_ms);
}

bool MsgmakerSession::answer(const std::string& lines, const std::string& signature, const std::string& name) {
  t.key(VTERM_KEY_FUNCTION(10));
  if (!wait_screen("Number of lines to write: ")) return false;
  keys(lines + "\r");
  // Once this message shows, no further prompt is awaited and the exchange counts as answered.
  if (find_row("Not writing anything.")) return true;
  if (!wait_screen("Signature string: ")) return false;
  keys(signature + "\r");
  if (!wait_screen("Filename to exec: ")) return false;
  keys(name + "\r");
  return true;
}

}  // namespace harness
