// msgmaker left at the worst moment: right after its first frame, before a
// slow terminal's answers to the start-up questions have come, and in the
// middle of a flood of beeping keys. Nothing of the answers reaches the
// shell, and a break or an ending signal acts at once.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/msgmaker_fixture.h"

namespace {

const std::string E = "\x1b";

// What a terminal whose cursor is at the top left answers to the first
// round of questions: kitty's keyboard flags, three cursor reports and the
// device attributes.
const std::string kAnswers = E + "[?0u" + E + "[1;1R" + E + "[1;2R" + E + "[1;6R" + E + "[?62;22c";

class WayOut : public Msgmaker {};

// The terminal answers late; the user leaves at once, before the answers
// came. What is left on the terminal after the program is the shell's
// input: none of the answers may be in it, and what was typed after them
// is all there.
TEST_F(WayOut, LateAnswersNeverReachTheShell) {
  const struct {
    const char* name;
    std::string keys;  // what ends the program
    int sig;           // or this signal
    int status;
    int late_ms;       // the answers come this long after the start
    std::string after;  // typed right after them
  } cases[] = {
      {"Ctrl+C", "\x03", 0, 255, 500, ""},
      {"F10 and no lines", E + "[21~0\r", 0, 0, 500, ""},
      {"SIGTERM", "", SIGTERM, 128 + SIGTERM, 500, ""},
      {"SIGQUIT", "", SIGQUIT, 128 + SIGQUIT, 500, ""},
      {"Ctrl+C, then a command", "\x03", 0, 255, 0, "ls"},
      {"the dialogue's end, then a command", E + "[21~0\r", 0, 0, 0, "ls"},
      {"SIGTERM, then a command", "", SIGTERM, 128 + SIGTERM, 0, "ls"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Term term;
    term.answer_queries(false);
    term.hold_terminal(true);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(term.spawn({MSGMAKER_BIN}, dir));
    ASSERT_TRUE(term.wait_for([&] { return harness::MsgmakerSession::editor_ready(term); }, 8000)) << term.screen_dump();
    term.send(c.keys);
    if (c.sig) kill(term.pid(), c.sig);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    std::this_thread::sleep_until(started + std::chrono::milliseconds(c.late_ms));
    term.send(kAnswers + c.after);
    EXPECT_EQ(term.wait_exit(8000), c.status) << term.screen_dump();
    EXPECT_EQ(term.leftover(), c.after);
  }
}

// A terminal that answers the cursor reports but never the device
// attributes question: a break right after the start ends the program
// without waiting for an answer that will not come (the late answers' wait
// is 2 s), and nothing reaches the shell.
TEST_F(WayOut, NoWaitForAnAttributesAnswerThatNeverComes) {
  harness::Term term;
  term.answer_attributes(false);
  term.hold_terminal(true);
  ASSERT_TRUE(term.spawn({MSGMAKER_BIN}, dir));
  ASSERT_TRUE(term.wait_for([&] { return harness::MsgmakerSession::editor_ready(term); }, 8000)) << term.screen_dump();
  const auto asked = std::chrono::steady_clock::now();
  term.send("\x03");
  EXPECT_EQ(term.wait_exit(8000), 255) << term.screen_dump();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  // Far above what the way out takes, far below the wait it no longer makes.
  EXPECT_LT(took.count(), 1500);
  EXPECT_EQ(term.leftover(), "");
}

// 1,000 Right arrows at once (a paste in a terminal that does not bracket
// it), 200 of them beeping at the window's last cell for 100 ms each, then a
// break or an ending signal: the program ends in the first pause after it,
// not after the other beeps.
TEST_F(WayOut, BreakAndSignalsEndABeepFloodAtOnce) {
  const struct {
    const char* name;
    std::string key;  // sent after the flood
    int sig;          // or this signal
    int status;
    bool kept;
  } cases[] = {
      {"Ctrl+C", "\x03", 0, 255, false},
      {"SIGTERM", "", SIGTERM, 128 + SIGTERM, true},
  };
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += E + "[C";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::MsgmakerSession s;
    ASSERT_TRUE(s.start()) << s.t.screen_dump();
    s.t.send("x" + flood);
    ASSERT_TRUE(s.t.wait_for([&] { return s.t.bells() > 0; }, 10000)) << s.t.screen_dump();
    s.t.send(c.key);
    if (c.sig) kill(s.t.pid(), c.sig);
    // A generous limit, only so that a program that stays cannot hang the
    // test; all the beeps would take 20 s.
    EXPECT_EQ(s.t.wait_exit(10000), c.status) << s.t.screen_dump();
    EXPECT_LT(s.t.bells(), 200);
    if (c.kept) {
      EXPECT_EQ(s.read_file("vorntal2.dat.save"), header("", "", 1) + "x");
    } else {
      EXPECT_FALSE(std::filesystem::exists(s.path("vorntal2.dat.save")));
    }
  }
}

// Keys typed during the beeps' pauses keep their places among the keys
// that beep.
TEST_F(WayOut, KeysTypedInAPauseKeepTheirOrder) {
  start();
  const std::string up = E + "[A";  // beeps in row 1
  t.send(up + up + "ab" + up + "c" + up + up + "d" + E + "[B" + "e");
  t.settle(800);
  EXPECT_EQ(row(1), pad("abcd"));
  EXPECT_EQ(row(2), pad("    e"));
  EXPECT_EQ(t.bells(), 5);
  t.send("\x03");
  EXPECT_EQ(t.wait_exit(), 255);
}

}  // namespace
