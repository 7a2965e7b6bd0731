// msgmaker's colours as the terminal's description asks for them: the VGA
// values in 24-bit colour, the nearest 256-colour entries, or the
// terminal's 16, read back cell by cell through the harness.
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/msgmaker_fixture.h"

namespace {

enum class Way { k16, kCube, kDirect };

// The first cell of the screen not painted the given way, with what it
// shows; empty when every cell is. Direct: the exact VGA values; the cube:
// entries 16-255 within 10 of them in every channel; the 16: palette
// indices 0-15. The background is a PC one (0-7) everywhere.
std::string way_fault(const harness::Term& t, Way way) {
  for (int r = 1; r <= t.rows(); ++r) {
    for (int c = 1; c <= t.cols(); ++c) {
      const harness::Cell cell = t.cell(c, r);
      const int fg = harness::pc_colour_shown(cell.fg, cell.fg_rgb), bg = harness::pc_colour_shown(cell.bg, cell.bg_rgb);
      bool ok = fg >= 0 && bg >= 0 && bg <= 7;
      for (auto [index, pc] : {std::pair{cell.fg, fg}, std::pair{cell.bg, bg}}) {
        if (way == Way::kDirect) ok = ok && index == -2;
        if (way == Way::k16) ok = ok && index >= 0 && index <= 15;
        if (way == Way::kCube && ok) {
          ok = index >= 16 && index <= 255;
          const uint32_t got = harness::palette256_rgb(index), want = harness::vga_rgb(pc);
          for (int shift : {16, 8, 0})
            ok = ok && std::abs(static_cast<int>((got >> shift) & 255) - static_cast<int>((want >> shift) & 255)) <= 10;
        }
      }
      if (!ok) {
        return "cell " + std::to_string(c) + "," + std::to_string(r) + ": fg " + std::to_string(cell.fg) + " #" +
               std::to_string(cell.fg_rgb) + ", bg " + std::to_string(cell.bg) + " #" + std::to_string(cell.bg_rgb);
      }
    }
  }
  return "";
}

bool shows(const harness::Term& t, const std::string& text) { return harness::find_row(t, text) > 0; }

// Every screen of a session, from the start-up one through typing and each
// question of the dialogue to the report, in each way the description of
// the terminal calls for; where 24-bit colour would go wrong none is sent.
TEST(MsgmakerColours, EveryScreenPaintedTheWayTheTerminalIsDescribed) {
  const struct {
    const char* name;
    std::vector<std::string> env;
    Way way;
  } cases[] = {
      {"COLORTERM=truecolor", {"COLORTERM=truecolor"}, Way::kDirect},
      {"COLORTERM=24bit", {"COLORTERM=24bit", "TERM=xterm-kitty"}, Way::kDirect},
      {"tmux, truecolor", {"COLORTERM=truecolor", "TERM=tmux-256color", "TMUX=/tmp/tmux-1/default,1,0"}, Way::kDirect},
      {"TERM=xterm-256color", {"TERM=xterm-256color"}, Way::kCube},
      {"screen: STY", {"COLORTERM=truecolor", "TERM=screen.xterm-256color", "STY=12.pts-1.host"}, Way::kCube},
      {"screen: TERM=screen", {"COLORTERM=truecolor", "TERM=screen"}, Way::k16},
      {"Linux console", {"COLORTERM=truecolor", "TERM=linux"}, Way::k16},
      {"xterm", {"TERM=xterm"}, Way::k16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::MsgmakerSession s;
    ASSERT_TRUE(s.t.spawn({MSGMAKER_BIN}, s.dir, c.env));
    ASSERT_TRUE(s.t.wait_for([&] { return harness::MsgmakerSession::editor_ready(s.t); })) << s.t.screen_dump();
    s.t.settle(40);
    const std::string startup = startup_difference(s.t);
    EXPECT_TRUE(startup.empty()) << startup;
    EXPECT_EQ(way_fault(s.t, c.way), "") << "start-up screen";
    // The size notice, where the PC's colours go the terminal's way too;
    // with the 16 it keeps the terminal's own.
    s.t.resize(20, 70);
    ASSERT_TRUE(s.t.wait_text(1, "(it is 70x20).")) << s.t.screen_dump();
    s.t.settle(40);
    if (c.way != Way::k16) {
      EXPECT_EQ(way_fault(s.t, c.way), "") << "size notice";
    }
    EXPECT_EQ(s.t.cursor(), (std::pair{55, 1}));
    s.t.resize(25, 80);
    ASSERT_TRUE(s.t.wait_for([&] { return harness::MsgmakerSession::editor_ready(s.t); })) << s.t.screen_dump();
    s.keys("Colours");
    EXPECT_EQ(s.window_row(1).substr(0, 7), "Colours");
    EXPECT_EQ(way_fault(s.t, c.way), "") << "after typing";
    s.t.key(VTERM_KEY_FUNCTION(10));
    ASSERT_TRUE(s.wait_screen("Number of lines to write: ")) << s.t.screen_dump();
    EXPECT_EQ(way_fault(s.t, c.way), "") << "lines";
    s.keys("1\r");
    ASSERT_TRUE(s.wait_screen("Signature string: ")) << s.t.screen_dump();
    EXPECT_EQ(way_fault(s.t, c.way), "") << "signature";
    s.keys("me\r");
    ASSERT_TRUE(s.wait_screen("Filename to exec: ")) << s.t.screen_dump();
    EXPECT_EQ(way_fault(s.t, c.way), "") << "program";
    s.keys("RUN\r");
    ASSERT_EQ(s.t.wait_exit(), 0);
    EXPECT_TRUE(shows(s.t, "bytes")) << s.t.screen_dump();
    EXPECT_EQ(way_fault(s.t, c.way), "") << "report";
    const bool direct = s.t.output().find("38;2;") != std::string::npos || s.t.output().find("48;2;") != std::string::npos;
    EXPECT_EQ(direct, c.way == Way::kDirect);
  }
}

// Typing costs the same in every way: once the first character has set the
// window's colours, the next ones go without any colour sequence.
TEST(MsgmakerColours, TypingSendsNoColours) {
  for (const char* env : {"COLORTERM=truecolor", "TERM=xterm-256color", "TERM=xterm"}) {
    SCOPED_TRACE(env);
    harness::MsgmakerSession s;
    ASSERT_TRUE(s.t.spawn({MSGMAKER_BIN}, s.dir, {env}));
    ASSERT_TRUE(s.t.wait_for([&] { return harness::MsgmakerSession::editor_ready(s.t); })) << s.t.screen_dump();
    s.t.settle(40);
    s.keys("a");
    const std::size_t before = s.t.output().size();
    s.keys("bcdef");
    const std::string typed = s.t.output().substr(before);
    EXPECT_EQ(s.window_row(1).substr(0, 6), "abcdef");
    EXPECT_FALSE(std::regex_search(typed, std::regex("\x1b\\[[0-9;]*m"))) << testing::PrintToString(typed);
    s.t.send("\x03");
    EXPECT_EQ(s.t.wait_exit(), 255);
  }
}

}  // namespace
