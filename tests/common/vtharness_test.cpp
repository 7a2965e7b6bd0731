// Checks of the terminal harness itself, with small shell programs.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/common/vtharness.h"

namespace harness {
namespace {

bool run_sh(Term& t, const std::string& script) { return t.spawn({"/bin/sh", "-c", script}); }

// A shell in raw mode (reads as stty sets them) sends query and shows the
// first count bytes of the answer in hex: the first row afterwards.
std::string answer_to(Term& t, const std::string& read_mode, const std::string& query, int count) {
  // Without raw mode the answer, which has no newline, would stay in the terminal's line buffer,
  // and with echo it would show on the screen. dd reads byte by byte up to count; with "min 0" a
  // timed-out read looks like the end of input and stops it. With "min 1" it blocks, so count must
  // not exceed the answer's length. stty sane comes before the echo to bring back normal output.
  if (!run_sh(t, "stty raw -echo " + read_mode + "; printf '" + query + "'; r=$(dd bs=1 count=" +
                     std::to_string(count) + " 2>/dev/null | od -An -tx1 | tr -d '\\n'); stty sane; echo \"reply[$r]\""))
    return "the shell did not start";
  // The failure texts contain no "reply[", so a caller searching for its answer fails on them too.
  if (t.wait_exit() != 0) return "the shell failed";
  return t.row_text(1);
}

// One code point for each length from one to four bytes. U+00E9 is 11101001 in binary, split into
// 00011 and 101001, which gives C3 A9.
TEST(Utf8, EncodesEveryLength) {
  EXPECT_EQ(utf8(U'A'), "A");
  EXPECT_EQ(utf8(U'\u00E9'), "\xC3\xA9");
  EXPECT_EQ(utf8(U'\u263A'), "\xE2\x98\xBA");
  EXPECT_EQ(utf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

TEST(Term, ReadsBackCellsCursorAndBells) {
  Term t;
  ASSERT_TRUE(run_sh(t,
                     "printf '\\033[91;44mAB\\033[0m \\033[5;1;32mC\\033[0m\xE2\x98\xBA"
                     "\xE6\xBC\xA2Z\\a\\a\\033[5;10H'"));
  ASSERT_EQ(t.wait_exit(), 0) << t.screen_dump();

  struct Expect {
    int col;
    char32_t ch;
    int fg, bg;
    bool blink, bold;
    int width;
  };
  // Colours here are the terminal's indices, not PC ones: 91 is bright red, 9, and 44 is 4. Bold
  // leaves 32 at 2 instead of brightening it to 10. The wide glyph covers columns 6 and 7, the
  // second with width 0 and no character.
  const Expect cases[] = {
      {1, U'A', 9, 4, false, false, 1},       {2, U'B', 9, 4, false, false, 1},
      {3, U' ', -1, -1, false, false, 1},     {4, U'C', 2, -1, true, true, 1},
      {5, U'\u263A', -1, -1, false, false, 1}, {6, U'\u6F22', -1, -1, false, false, 2},
      {7, 0, -1, -1, false, false, 0},        {8, U'Z', -1, -1, false, false, 1},
      {9, U' ', -1, -1, false, false, 1},
  };
  for (const auto& e : cases) {
    SCOPED_TRACE("column " + std::to_string(e.col));
    const Cell c = t.cell(e.col, 1);
    EXPECT_EQ(c.ch, e.ch);
    EXPECT_EQ(c.fg, e.fg);
    EXPECT_EQ(c.bg, e.bg);
    EXPECT_EQ(c.blink, e.blink);
    EXPECT_EQ(c.bold, e.bold);
    EXPECT_EQ(c.width, e.width);
  }
  // The text covers 8 of the 80 columns, the wide glyph counting as two, so 72 blanks follow.
  EXPECT_EQ(t.row_text(1), "AB C\xE2\x98\xBA\xE6\xBC\xA2Z" + std::string(72, ' '));
  // The sequence names row 5 before column 10; cursor() gives the column first.
  EXPECT_EQ(t.cursor(), std::make_pair(10, 5));
  EXPECT_EQ(t.bells(), 2);
  EXPECT_THROW(t.cell(81, 1), std::out_of_range);
  EXPECT_THROW(t.row_text(26), std::out_of_range);
}

TEST(Term, AnswersCursorPositionQueryOnlyWhenAsked) {
  struct Case {
    bool answer;
    const char* read_mode;  // without answers, reads give up after half a second
    const char* expect;
  };
  // The answer ESC [ 1 ; 1 R is six bytes, the count asked for below. The brackets around the
  // reply make an empty answer something the search can find.
  const Case cases[] = {
      {true, "min 1 time 0", "reply[ 1b 5b 31 3b 31 52]"},
      {false, "min 0 time 5", "reply[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer ? "answering" : "silent");
    Term t;
    t.answer_queries(c.answer);
    EXPECT_NE(answer_to(t, c.read_mode, "\\033[6n", 6).find(c.expect), std::string::npos) << t.screen_dump();
  }
}

TEST(Term, KittyKeyboardQueriesAnsweredFromItsStack) {
  struct Case {
    bool kitty;
    const char* read_mode;
    const char* expect;  // the two answers to ESC [ ? u, before and after a push
    std::size_t depth;
  };
  // Each answer is five bytes, ESC [ ? flags u, so ten cover both: flags 0 before the push and 1
  // after it. Pushing 4 and popping one then leaves a depth of 1.
  const Case cases[] = {
      {true, "min 1 time 0", "reply[ 1b 5b 3f 30 75 1b 5b 3f 31 75]", 1},
      {false, "min 0 time 5", "reply[]", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kitty ? "kitty" : "plain");
    Term t;
    t.kitty_keyboard(c.kitty);
    EXPECT_NE(answer_to(t, c.read_mode, "\\033[?u\\033[>1u\\033[?u\\033[>4u\\033[<u", 10).find(c.expect),
              std::string::npos)
        << t.screen_dump();
    // The log is the same in both cases: requests are noted even when nothing answers them. A pop
    // without a number counts as one.
    const std::vector<std::string> log = {"query", "push 1", "query", "push 4", "pop 1"};
    EXPECT_EQ(t.kitty_log(), log);
    EXPECT_EQ(t.kitty_depth(), c.depth);
  }
}

TEST(Term, WideGlyphsMoveTheReportedColumn) {
  Term t;
  // The octal bytes in the script are U+2550. Counted as two columns it puts a in 1, the glyph in
  // 2 and 3 and b in 4, so the report says column 5; counted as one it would say 4.
  t.wide_in_reports({U'\u2550'});
  ASSERT_TRUE(run_sh(t, "stty raw -echo; printf 'a\\342\\225\\220b\\033[6n'; r=$(dd bs=1 count=6 2>/dev/null); "
                        "stty sane; echo; echo \"$r\" | od -An -c"));
  ASSERT_EQ(t.wait_exit(), 0) << t.screen_dump();
  EXPECT_NE(t.row_text(2).find("[   1   ;   5   R"), std::string::npos) << t.screen_dump();
  EXPECT_EQ(t.cursor_reports(), 1);
}

// libvterm repeats the last glyph; with repeats off the sequence is
// dropped, even when it comes in pieces, and all else still reaches it.
TEST(Term, RepeatsGlyphsUnlessTurnedOff) {
  const struct {
    const char* name;
    bool on;
    std::vector<std::string> pieces;
    const char* row;
    int col;
  } cases[] = {
      {"on", true, {"x\x1b[3by\x1b[31mz"}, "xxxxyz", 7},
      {"off", false, {"x\x1b[3by\x1b[31mz"}, "xyz", 4},
      {"off, in pieces", false, {"x\x1b", "[", "3", "by\x1b[3", "1mz"}, "xyz", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Term t;
    t.repeat_glyphs(c.on);
    // No program is started; the bytes go in straight from the test.
    for (const std::string& p : c.pieces) t.scribble(p);
    // Padding to eight columns makes a stray glyph after the expected ones fail too.
    EXPECT_EQ(t.row_text(1).substr(0, 8), std::string(c.row) + std::string(8 - std::strlen(c.row), ' '));
    EXPECT_EQ(t.cursor(), (std::pair{c.col, 1}));
    EXPECT_EQ(t.cell(c.col - 1, 1).fg, 1);  // the colour after the repeat still came
    // The repeat is counted whether it is carried out or dropped.
    EXPECT_EQ(t.repeats(), 1);
  }
}

TEST(Term, KeysArriveAsXtermSendsThemEvenWithoutAnswers) {
  struct Case {
    const char* name;
    std::function<void(Term&)> press;
    int bytes;
    const char* hex;
  };
  // xterm sends modifiers as 1 plus shift 1, alt 2 and ctrl 4: ctrl gives 5 (hex 35) and
  // ctrl-shift 6 (hex 36). bytes must match the sequence exactly, since od waits for that many.
  const Case cases[] = {
      {"ctrl-end", [](Term& t) { t.key(VTERM_KEY_END, VTERM_MOD_CTRL); }, 6, "1b 5b 31 3b 35 46"},
      {"f1", [](Term& t) { t.key(VTERM_KEY_FUNCTION(1)); }, 3, "1b 4f 50"},
      {"ctrl-shift-f3",
       [](Term& t) { t.key(VTERM_KEY_FUNCTION(3), VTERM_MOD_CTRL | VTERM_MOD_SHIFT); }, 6,
       "1b 5b 31 3b 36 52"},
      {"alt-a", [](Term& t) { t.unichar('a', VTERM_MOD_ALT); }, 2, "1b 61"},
      {"raw", [](Term& t) { t.send("\x01z"); }, 2, "01 7a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Term t;
    t.answer_queries(false);
    ASSERT_TRUE(run_sh(t, "stty raw -echo; echo ready; od -An -tx1 -N" + std::to_string(c.bytes) +
                              "; stty sane"));
    // "ready" comes after stty, so once it shows the terminal is raw. A key pressed earlier could
    // be echoed or held back for a newline.
    ASSERT_TRUE(t.wait_text(1, "ready")) << t.screen_dump();
    c.press(t);
    ASSERT_EQ(t.wait_exit(), 0) << t.screen_dump();
    // In raw mode a newline does not return to the first column, so od's line starts after the
    // five letters of "ready". Each byte takes three columns, and one more checks that nothing
    // follows.
    EXPECT_EQ(t.row_text(2).substr(5, 3 * static_cast<std::size_t>(c.bytes) + 1), " " + std::string(c.hex) + " ")
        << t.screen_dump();
  }
}

TEST(Term, ReportsExitStatusAndKeepsOutputAfterExit) {
  struct Case {
    const char* script;
    int status;
    const char* tail;  // end of the output
  };
  // Death by a signal is reported as 128 plus its number, 143 for SIGTERM. The long run of numbers
  // checks that output still unread at exit is kept; the terminal turns each \n into \r\n.
  const Case cases[] = {
      {"printf bye; exit 3", 3, "bye"},
      {"kill -TERM $$", 128 + 15, ""},
      {"seq 1 20000", 0, "\r\n19999\r\n20000\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Term t;
    ASSERT_TRUE(run_sh(t, c.script));
    EXPECT_EQ(t.wait_exit(), c.status);
    EXPECT_TRUE(t.exited());
    const std::string tail = c.tail;
    // Stops here when the output is too short, as the subtraction below would wrap around.
    ASSERT_GE(t.output().size(), tail.size());
    EXPECT_EQ(t.output().substr(t.output().size() - tail.size()), tail);
    EXPECT_EQ(t.bytes_received(), t.output().size());
  }
}

TEST(Term, SpawnSetsEnvironmentAndDirectoryOrFails) {
  Term t;
  // The same Term is used three times: a failed spawn leaves no pid behind, so the next one is not
  // refused. The first fails in exec, the second in chdir.
  EXPECT_FALSE(t.spawn({"/nonexistent/program"}));
  EXPECT_FALSE(t.spawn({"/bin/true"}, "/nonexistent-directory"));
  ASSERT_TRUE(t.spawn({"sh", "-c", "echo \"$(pwd)|$HOME|$FOO|$TERM|$LANG|$PATH\""}, "/",
                      {"FOO=bar", "LANG=C.UTF-8"}));
  ASSERT_EQ(t.wait_exit(), 0);
  // HOME follows the directory given, and LANG replaces the default entry instead of adding a
  // second one.
  EXPECT_EQ(t.output(), "/|/|bar|xterm|C.UTF-8|/usr/bin:/bin\r\n");
}

TEST(Term, TtyModesFollowTheProgram) {
  Term t;
  // Each read holds the shell still while the test looks at the modes, and each word is printed
  // after its stty has taken effect.
  ASSERT_TRUE(run_sh(t, "stty -echo; echo off; read x; stty echo; echo on; read y"));
  ASSERT_TRUE(t.wait_text(1, "off")) << t.screen_dump();
  EXPECT_EQ(t.tty_modes().c_lflag & ECHO, 0u);
  t.send("\n");
  // Echo was off when the newline was sent, so it moved nothing and "on" lands in row 2.
  ASSERT_TRUE(t.wait_text(2, "on")) << t.screen_dump();
  EXPECT_NE(t.tty_modes().c_lflag & ECHO, 0u);
  t.send("\n");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Term, ResizeReachesProgramAndScreen) {
  Term t;
  ASSERT_TRUE(run_sh(t, "echo ready; read x; stty size"));
  ASSERT_TRUE(t.wait_text(1, "ready")) << t.screen_dump();
  // resize takes rows before columns, unlike cell.
  t.resize(30, 100);
  t.send("\n");
  ASSERT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(t.rows(), 30);
  EXPECT_EQ(t.row_text(30).size(), 100u);
  // The newline sent is echoed here and uses up row 2, which puts the size in row 3.
  EXPECT_EQ(t.row_text(3).substr(0, 7), "30 100 ") << t.screen_dump();
}

TEST(Term, SettleNeedsQuietAndDestructorKillsProgram) {
  {
    Term t;
    ASSERT_TRUE(run_sh(t, "while :; do echo x; done"));
    // The loop keeps printing, so the quiet stretch does not come before the limit.
    EXPECT_FALSE(t.settle(200, 600));
  }
  pid_t pid = -1;
  {
    Term t;
    // exec puts sleep in the shell's place under the same pid, so no separate child is left to
    // outlive the kill.
    ASSERT_TRUE(run_sh(t, "echo one; exec sleep 60"));
    ASSERT_TRUE(t.wait_text(1, "one")) << t.screen_dump();
    EXPECT_TRUE(t.settle(50, 10000));
    EXPECT_FALSE(t.exited());
    // Copied out because the Term is destroyed at the end of this block.
    pid = t.pid();
  }
  // Signal 0 just asks whether the process exists. A killed but unreaped one would still count as
  // existing, so failure here shows both.
  EXPECT_NE(kill(pid, 0), 0);  // killed and reaped
}

}  // namespace
}  // namespace harness
