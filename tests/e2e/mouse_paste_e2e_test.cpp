// The mouse and the paste as a terminal sends them: SGR and X10 button
// reports and bracketed paste, written as raw bytes, since libvterm makes
// mouse reports only when asked for them.
#include <cctype>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "console/pc/cp437.h"
#include "tests/e2e/msgmaker_fixture.h"

namespace {

// A report of button b at screen cell (col, row): ESC [ < b ; col ; row M
// for a press, m for a release.
std::string sgr(int b, int col, int row, bool press = true) {
  return "\x1b[<" + std::to_string(b) + ";" + std::to_string(col) + ";" + std::to_string(row) + (press ? "M" : "m");
}
// The old form: ESC [ M and three bytes, each 32 more than its value.
std::string x10(int b, int col, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + b) + static_cast<char>(32 + col) + static_cast<char>(32 + row);
}

class Mouse : public Msgmaker {
 protected:
  // A left click as terminals send it: the press, then the release.
  void click(int col, int row) { keys(sgr(0, col, row) + sgr(0, col, row, false)); }
  void beeping_click(int col, int row) { beeping(sgr(0, col, row) + sgr(0, col, row, false)); }
  void paste(const std::string& utf8) { beeping("\x1b[200~" + utf8 + "\x1b[201~"); }

  // Whether the program left mode n switched on: its last ESC [ ? ... h or
  // ... l naming n, one mode or several separated by ';'.
  static int mode_state(const std::string& out, int n) {
    int state = -1;  // never named
    for (size_t at = out.find("\x1b[?"); at != std::string::npos; at = out.find("\x1b[?", at + 1)) {
      size_t end = at + 3;
      while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';')) ++end;
      if (end >= out.size() || (out[end] != 'h' && out[end] != 'l')) continue;
      std::stringstream params(out.substr(at + 3, end - at - 3));
      for (std::string p; std::getline(params, p, ';');)
        if (!p.empty() && std::stoi(p) == n) state = out[end] == 'h';
    }
    return state;
  }
  bool mode_on(int n) const { return mode_state(t.output(), n) == 1; }
  bool modes_on() const { return mode_on(1000) && mode_on(1006) && mode_on(2004); }
  // Switched on once, and off again.
  bool modes_off() const {
    for (int n : {1000, 1006, 2004})
      if (mode_state(t.output(), n) != 0) return false;
    return true;
  }

  std::string screen_text() const {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += t.row_text(r) + "\n";
    return s;
  }
  static char32_t glyph(int code) { return con::cp437_to_unicode(static_cast<uint8_t>(code)); }
  // A window row as row() reads it: the text, blanks to 40 columns, a bar.
  static std::string urow(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += harness::utf8(c);
    return out + std::string(40 - s.size(), ' ') + "|";
  }
};

TEST_F(Mouse, ReportsAndPasteOnWhileEditingOffInTheDialogueAndAtExit) {
  start();
  EXPECT_TRUE(modes_on());
  t.key(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(wait_screen("Number of lines to write: ")) << t.screen_dump();
  EXPECT_TRUE(modes_off());
  // A report that comes late, in either form, never becomes typed text.
  keys(sgr(0, 70, 5) + x10(0, 70, 5) + sgr(0, 70, 5, false) + "0\r");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_NE(find_row("Number of lines to write: 0"), 0) << t.screen_dump();
  EXPECT_NE(find_row("Not writing anything."), 0) << t.screen_dump();
  EXPECT_TRUE(modes_off());
}

TEST_F(Mouse, OffOnCtrlCAndOnSignals) {
  start();
  t.send("\x03");
  EXPECT_EQ(t.wait_exit(), 255);
  EXPECT_TRUE(modes_off());
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    harness::Term fresh;
    ASSERT_TRUE(fresh.spawn({MSGMAKER_BIN}, dir));
    ASSERT_TRUE(fresh.wait_for([&] { return mode_state(fresh.output(), 2004) == 1; }));
    fresh.settle(60);
    ::kill(fresh.pid(), sig);
    EXPECT_EQ(fresh.wait_exit(), 128 + sig);
    for (int n : {1000, 1006, 2004}) EXPECT_EQ(mode_state(fresh.output(), n), 0) << n;
  }
}

bool stopped(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(in), {}};
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'T';
}

// Stopped, the terminal is the shell's: reports and paste are off, and on
// again once the editor continues.
TEST_F(Mouse, OffWhileStoppedOnAgainAfter) {
  t.run_as_job(true);
  start();
  ::kill(t.pid(), SIGTSTP);
  ASSERT_TRUE(t.wait_for([&] { return stopped(t.pid()); })) << "never stopped";
  t.settle(100);
  EXPECT_TRUE(modes_off());
  ::kill(t.pid(), SIGCONT);
  EXPECT_TRUE(t.wait_for([&] { return modes_on(); }));
  t.settle(100);
  click(65 + 1, 4);
  EXPECT_EQ(t.cell(20, 3).ch, U'☺');
}

// Chart glyphs clicked through the terminal's reports, drawn in the
// window's colours; one in the last cell, stored, then the edge beep as the
// terminal's bell. Which cell gives which code, in every chart row and
// window place, is the unit tables' (tests/unit/mouse_test.cpp).
TEST_F(Mouse, ChartGlyphsEnterTheirCodes) {
  start();
  click(65 + 1, 4);    // code 1
  click(65 + 9, 14);   // code 169
  click(80, 19);       // code 255, the chart's last
  EXPECT_EQ(row(1), urow({glyph(1), glyph(169), glyph(255)}));
  EXPECT_EQ(window_cursor(), (std::pair{4, 1}));
  EXPECT_EQ(t.cell(20, 3).fg, 9);  // in the window's colours
  EXPECT_EQ(t.cell(20, 3).bg, 4);
  EXPECT_EQ(t.bells(), 0);
  click(59, 22);
  beeping_click(80, 15);  // code 191
  EXPECT_EQ(t.cell(59, 22).ch, U'┐');
  EXPECT_EQ(window_cursor(), (std::pair{40, 20}));
  EXPECT_EQ(t.bells(), 1);
  EXPECT_EQ(row(1), urow({glyph(1), glyph(169), glyph(255)}));  // nothing scrolled
}

TEST_F(Mouse, WindowCellBecomesTheEditingPosition) {
  start();
  keys("abc");
  click(37, 10);
  EXPECT_EQ(window_cursor(), (std::pair{18, 8}));
  keys("x");
  EXPECT_EQ(t.cell(37, 10).ch, U'x');
  EXPECT_EQ(row(1), pad("abc"));
}

TEST_F(Mouse, HelpLinesActAsTheirKeys) {
  write_file("vorntal2.dat", header("", "", 7) + "loaded!");
  start();
  keys("\rcentre me");
  click(3, 4);  // F1  = Center
  EXPECT_EQ(row(2), pad(std::string(15, ' ') + "centre me"));
  click(12, 7);  // F8  = Ins line
  EXPECT_EQ(row(2), pad(""));
  EXPECT_EQ(row(3), pad(std::string(15, ' ') + "centre me"));
  click(1, 6);  // F7  = Del line
  EXPECT_EQ(row(2), pad(std::string(15, ' ') + "centre me"));
  click(10, 5);  // F5  = Load
  EXPECT_EQ(row(1), pad("loaded!"));
  EXPECT_EQ(row(2), pad(""));
  // ESC = Any char: the next key is entered literally, Enter as code 13,
  // and so is the next chart click.
  click(5, 3);
  keys("\r");
  click(14, 3);
  click(80, 4);  // code 15
  EXPECT_EQ(t.cell(29, 4).ch, U'♪');
  EXPECT_EQ(t.cell(30, 4).ch, U'☼');
  EXPECT_EQ(window_cursor(), (std::pair{12, 2}));
  click(1, 8);  // F10 = Exit
  ASSERT_TRUE(wait_screen("Number of lines to write: ")) << t.screen_dump();
  EXPECT_TRUE(modes_off());
}

TEST_F(Mouse, ElsewhereAndOtherButtonsDoNothing) {
  start();
  keys("text");
  const std::string before = screen_text();
  const auto cursor = t.cursor();
  // A left press on a label and beside the window (the places are the unit
  // tables'), then the other buttons, the wheel, a release and motion as
  // the terminal sends them, in both forms.
  const std::string reports[] = {
      sgr(0, 64, 4),  sgr(0, 60, 3),       sgr(2, 70, 5),  sgr(1, 70, 5), sgr(64, 70, 5), sgr(65, 30, 5),
      sgr(0, 70, 5, false), sgr(32, 70, 5), sgr(34, 30, 5), x10(2, 70, 5), x10(3, 70, 5),  x10(64, 30, 6),
  };
  for (const std::string& r : reports) {
    keys(r);
    EXPECT_EQ(screen_text(), before) << r.substr(1);
    EXPECT_EQ(t.cursor(), cursor) << r.substr(1);
  }
  EXPECT_EQ(t.bells(), 0);
  EXPECT_FALSE(t.exited());
}

// Old-style reports, and reports cut into pieces that arrive apart (slower
// than the ESC wait), act as whole clicks and are never typed. A cut before
// the '<' or the 'M' cannot be told from ESC and '[' typed.
TEST_F(Mouse, SplitAndOldStyleReports) {
  start();
  keys(x10(0, 65 + 9, 14));  // code 169
  EXPECT_EQ(t.cell(20, 3).ch, glyph(169));
  keys(x10(3, 65 + 9, 14));  // the X10 release
  const std::string pieces[][4] = {
      {"\x1b[<", "0;6", "6;5", "M"},
      {"\x1b[<0", ";66;", "6", "M"},
      {"\x1b[M", " ", "b", "&"},  // X10: left press at (66, 6)
      {"\x1b[M ", "b&", "", ""},
  };
  for (const auto& p : pieces) {
    for (const std::string& piece : p) {
      t.send(piece);
      t.settle(120);
    }
    keys(sgr(0, 66, 5, false));
  }
  EXPECT_EQ(row(1), urow({glyph(169), glyph(17), U'!', U'!', U'!'}));
  EXPECT_EQ(window_cursor(), (std::pair{6, 1}));
  EXPECT_EQ(row(2), pad(""));
}

TEST_F(Mouse, PasteADrawing) {
  start();
  click(21, 4);  // window cell (2, 2)
  const int bells = t.bells();
  // A box with CR LF, LF and CR line breaks, a character without a glyph
  // (skipped), a tab, and then more text than the window holds.
  std::string text = "\u2554\u2550\u2550\u2557\r\n\u2551\u263A\u4E2D\u2551\n\u255A\u2550\u2550\u255D\rx\ty";
  std::string more;
  for (int i = 0; i < 900; ++i) more.push_back(static_cast<char>('a' + i % 26));
  paste(text + "\r" + more);
  EXPECT_EQ(row(2), urow(U" \u2554\u2550\u2550\u2557"));
  EXPECT_EQ(row(3), urow(U"\u2551\u263A\u2551"));
  EXPECT_EQ(row(4), urow(U"\u255A\u2550\u2550\u255D"));
  EXPECT_EQ(row(5), pad("x       y"));
  for (int y = 6; y <= 20; ++y) EXPECT_EQ(row(y), more.substr(static_cast<size_t>(y - 6) * 40, 40) + "|") << y;
  EXPECT_EQ(row(1), pad(""));  // nothing scrolled
  EXPECT_EQ(window_cursor(), (std::pair{40, 20}));
  EXPECT_EQ(t.bells(), bells + 2);  // the edge, and one for the skipped character
  // The paste's own end is no key: nothing else happened.
  keys("\x1b[A");
  EXPECT_EQ(window_cursor(), (std::pair{40, 19}));
}

TEST_F(Mouse, PasteEndsInsideACharacterAndTheEditorGoesOn) {
  start();
  paste("ab\xe2\x95");  // the first two bytes of a box character
  EXPECT_EQ(row(1), pad("ab"));
  EXPECT_EQ(t.bells(), 1);
  keys("c");
  EXPECT_EQ(row(1), pad("abc"));
}

// All 256 codes loaded by F5 show as their glyphs in their own cells, and
// saved again they give the same file.
TEST_F(Mouse, F5GivesBackEveryCodeAndSavesItByteForByte) {
  std::string text;
  for (int i = 0; i < 256; ++i) text.push_back(static_cast<char>(i));
  const std::string file = header("all codes", "EXEC", 256) + text;
  write_file("vorntal2.dat", file);
  start();
  key(VTERM_KEY_FUNCTION(5));
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(t.cell(20 + i % 40, 3 + i / 40).ch, glyph(i)) << "code " << i;
  EXPECT_EQ(row(8), pad(""));
  EXPECT_EQ(t.bells(), 0);
  answer("7", "all codes", "exec");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(read_file("vorntal2.dat"), file);
}

}  // namespace
