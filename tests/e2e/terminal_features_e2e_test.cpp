// msgmaker against terminals that differ in what they answer at start:
// kitty's keyboard enhancement or not, glyphs drawn two cells wide.
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/vt/frame.h"
#include "console/vt/probe.h"
#include "tests/e2e/msgmaker_fixture.h"

namespace {

using Log = std::vector<std::string>;

std::string show(const Log& log) {
  std::string s;
  for (const std::string& e : log) s += e + "; ";
  return s;
}

class KittyTerminal : public Msgmaker {
 protected:
  void SetUp() override {
    Msgmaker::SetUp();
    t.kitty_keyboard(true);
  }
};

TEST_F(KittyTerminal, PushedAtStartAndPoppedOnBreak) {
  start();
  EXPECT_EQ(show(t.kitty_log()), show({"query", "push 1"}));
  EXPECT_EQ(t.kitty_depth(), 1u);
  // Keys as the terminal now sends them: ESC as CSI 27 u, so ESC and a key
  // that would otherwise be Alt+[ arrive together and still mean ESC, '['.
  keys("hi\x1b[27u[");
  EXPECT_EQ(row(1), pad("hi["));
  keys("\x1b[27u\x1b[97;5u");  // ESC, Ctrl+A: code 1
  EXPECT_EQ(t.cell(23, 3).ch, U'\u263A');
  keys("\x1b[97;3u");  // Alt+A means nothing to the editor
  EXPECT_EQ(row(1), "hi[\u263A" + std::string(36, ' ') + "|");
  t.send("\x1b[99;5u");  // Ctrl+C
  EXPECT_EQ(t.wait_exit(), 255);
  EXPECT_NE(t.output().find("^C"), std::string::npos);
  EXPECT_EQ(show(t.kitty_log()), show({"query", "push 1", "pop 1"}));
  EXPECT_EQ(t.kitty_depth(), 0u);
}

TEST_F(KittyTerminal, PoppedOnEveryWayOut) {
  struct Case {
    const char* name;
    int signal;  // 0: F10 and the dialogue's end
    int status;
  };
  const Case cases[] = {
      {"normal end", 0, 0},
      {"SIGTERM", SIGTERM, 128 + SIGTERM},
      {"SIGHUP", SIGHUP, 128 + SIGHUP},
      {"SIGQUIT", SIGQUIT, 128 + SIGQUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Term fresh;
    fresh.kitty_keyboard(true);
    ASSERT_TRUE(fresh.spawn({MSGMAKER_BIN}, dir));
    ASSERT_TRUE(fresh.wait_for([&] { return editor_ready(fresh); })) << fresh.screen_dump();
    fresh.settle(40);
    ASSERT_EQ(fresh.kitty_depth(), 1u);
    if (c.signal == 0) {
      fresh.key(VTERM_KEY_FUNCTION(10));
      ASSERT_TRUE(fresh.wait_for([&] {
        for (int r = 1; r <= fresh.rows(); ++r)
          if (fresh.row_text(r).find("Number of lines to write: ") != std::string::npos) return true;
        return false;
      })) << fresh.screen_dump();
      fresh.send("0\r");
    } else {
      ::kill(fresh.pid(), c.signal);
    }
    EXPECT_EQ(fresh.wait_exit(), c.status);
    EXPECT_EQ(show(fresh.kitty_log()), show({"query", "push 1", "pop 1"}));
    EXPECT_EQ(fresh.kitty_depth(), 0u);
  }
}

TEST_F(KittyTerminal, PoppedWhileStoppedAndPushedAgain) {
  start();
  keys("ab");
  ::kill(t.pid(), SIGTSTP);
  ASSERT_TRUE(t.wait_for([&] { return t.kitty_log().size() >= 3; })) << show(t.kitty_log());
  ::kill(t.pid(), SIGCONT);
  ASSERT_TRUE(t.wait_for([&] { return t.kitty_log().size() >= 4; })) << show(t.kitty_log());
  t.settle(60);
  EXPECT_EQ(show(t.kitty_log()), show({"query", "push 1", "pop 1", "push 1"}));
  EXPECT_EQ(t.kitty_depth(), 1u);
  keys("c");
  EXPECT_EQ(row(1), pad("abc"));
  t.send("\x1b[99;5u");
  EXPECT_EQ(t.wait_exit(), 255);
  EXPECT_EQ(t.kitty_depth(), 0u);
}

// A terminal without the enhancement ignores the query: nothing is pushed
// or popped, and ESC is told from a sequence by time as before.
TEST_F(Msgmaker, WithoutKittyNothingIsPushed) {
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answers cursor reports" : "answers nothing");
    harness::Term term;
    term.answer_queries(answers);
    ASSERT_TRUE(term.spawn({MSGMAKER_BIN}, dir));
    ASSERT_TRUE(term.wait_for([&] { return editor_ready(term); }, 8000)) << term.screen_dump();
    term.settle(40);
    term.send("\x1b");
    term.settle(120);
    term.send("\x01");
    term.settle(40);
    EXPECT_EQ(term.cell(20, 3).ch, U'\u263A');
    term.send("\x03");
    EXPECT_EQ(term.wait_exit(), 255);
    EXPECT_EQ(show(term.kitty_log()), show({"query"}));
    // The glyph widths are asked only of a terminal that answered, in one
    // round trip when none is wide.
    con::WidthProbe widths;
    con::probe_widths_start(widths, 80);
    EXPECT_EQ(term.cursor_reports(), answers ? 4 + widths.runs : 4);
  }
}

// The start-up screen is the golden picture whether the terminal repeats
// glyphs, repeats ASCII only (as tmux) or not at all; only one that repeats
// is sent repeats beyond the probe's own, and runs of box glyphs are
// repeated only where any glyph is.
TEST_F(Msgmaker, StartupScreenTheSameWithAndWithoutRepeats) {
  harness::Term with, ascii, without;
  ascii.repeat_ascii_only(true);
  without.repeat_glyphs(false);
  const struct {
    const char* name;
    harness::Term* term;
  } terms[] = {{"with", &with}, {"ASCII only", &ascii}, {"without", &without}};
  for (const auto& c : terms) {
    ASSERT_TRUE(c.term->spawn({MSGMAKER_BIN}, dir));
    ASSERT_TRUE(c.term->wait_for([&] { return editor_ready(*c.term); }, 8000)) << c.term->screen_dump();
    c.term->settle(40);
  }
  EXPECT_GT(with.repeats(), 2);
  EXPECT_GT(ascii.repeats(), 2);
  EXPECT_EQ(without.repeats(), 2);
  EXPECT_LT(ascii.bytes_received(), without.bytes_received());
  for (const auto& c : terms) {
    const std::string difference = startup_difference(*c.term);
    EXPECT_TRUE(difference.empty()) << c.name << " repeats:\n" << difference;
  }
  // Typing, and a row of blocks moved down by F8, which draws it again as
  // a run, go on the same way.
  for (const auto& c : terms) {
    c.term->send("Hello\r");
    for (int k = 0; k < 6; ++k) {  // ESC and the glyph: its code, literally
      c.term->send("\x1b");
      c.term->settle(120);
      c.term->send("\xe2\x96\x88");
      c.term->settle(20);
    }
    c.term->send("!");
    ASSERT_TRUE(c.term->wait_text(4, "\u2588\u2588\u2588\u2588\u2588\u2588!")) << c.term->screen_dump();
    c.term->settle(40);
    const int before = c.term->repeats();
    c.term->key(VTERM_KEY_UP);
    c.term->key(VTERM_KEY_FUNCTION(8));
    ASSERT_TRUE(c.term->wait_text(5, "\u2588\u2588\u2588\u2588\u2588\u2588!")) << c.term->screen_dump();
    c.term->settle(40);
    if (c.term == &with) {
      EXPECT_GT(c.term->repeats(), before) << "the run repeated";
    }
  }
  for (const auto& c : terms) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.term->row_text(4), without.row_text(4));
    EXPECT_EQ(c.term->row_text(5), without.row_text(5));
    EXPECT_EQ(c.term->row_text(6), without.row_text(6));
  }
  EXPECT_EQ(without.repeats(), 2);
  for (const auto& c : terms) {
    c.term->send("\x03");
    EXPECT_EQ(c.term->wait_exit(), 255);
  }
}

// The chart's cell of a code.
std::pair<int, int> chart(int code) { return {65 + code % 16, 4 + code / 16}; }

TEST_F(Msgmaker, GlyphsDrawnWideGetOneCellStandIns) {
  t.wide_in_reports({U'\u263A', U'\u2550', U'\u2592'});
  start();
  // The start-up picture but for three cells of the chart.
  const struct {
    int code;
    char32_t drawn;
  } stand_ins[] = {
      {0x01, U'\u263B'},  // ☺ as ☻
      {0xCD, U'\u2500'},  // ═ as ─
      {0xB1, U'\u2591'},  // ▒ as ░
  };
  harness::Golden golden = harness::load_golden("startup");
  ASSERT_EQ(golden.error, "");
  for (const auto& c : stand_ins) {
    const auto [col, row] = chart(c.code);
    golden.picture.glyphs[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = c.drawn;
  }
  const std::string difference = harness::picture_difference(golden.picture, harness::picture_of(t, golden.key));
  EXPECT_TRUE(difference.empty()) << difference;
  // Typed into the message, the code itself is kept.
  esc_then("\x01");
  keys("x");
  EXPECT_EQ(row(1), "\u263Bx" + std::string(38, ' ') + "|");
  answer("1", "sig", "prog");
  EXPECT_EQ(t.wait_exit(), 0);
  const std::string file = read_file("vorntal2.dat");
  ASSERT_EQ(file.size(), 82u);
  EXPECT_EQ(file.substr(80), "\x01x");
}

}  // namespace

namespace {

// Keys typed before the program has asked its questions come in among the
// answers and are kept, whatever the terminal answers.
TEST_F(Msgmaker, KeysTypedAheadOfTheProbeAreKept) {
  struct Case {
    const char* name;
    bool kitty, answers, wide;
  };
  const Case cases[] = {
      {"plain", false, true, false},
      {"kitty", true, true, false},
      {"wide glyphs", false, true, true},
      {"silent", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Term term;
    term.kitty_keyboard(c.kitty);
    term.answer_queries(c.answers);
    if (c.wide) term.wide_in_reports({U'\u2592'});
    ASSERT_TRUE(term.spawn({MSGMAKER_BIN}, dir));
    term.send("abc\x1b[Dd");
    ASSERT_TRUE(term.wait_for([&] { return term.cell(22, 3).ch == U'd'; }, 8000)) << term.screen_dump();
    term.settle(40);
    EXPECT_EQ(term.row_text(3).substr(19, 5), "abd  ");  // Left, then d over c
    EXPECT_EQ(term.cursor(), (std::pair{23, 3}));
    term.send("\x03");
    EXPECT_EQ(term.wait_exit(), 255);
  }
}

}  // namespace
