// The keystroke wait on a pseudo-terminal that is exectest's controlling
// terminal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "child.h"
#include "tests/common/vtharness.h"

namespace {

using harness::Term;

constexpr char kPrompt[] = "Waiting for a keystroke....";

// The report up to the prompt, which a break leaves as the whole output.
std::string up_to_prompt(const std::string& out) {
  const std::string full = extest::report(extest::memory_figure(out), {});
  return full.substr(0, full.find(kPrompt) + sizeof kPrompt - 1);
}

// A terminal with the kernel's default modes, less the NL to CR-NL output
// mapping so the output arrives as written, and echo as asked. It is held
// open here too, so its modes and its input queue can be looked at after
// exectest is gone.
void set_up(Term& t, bool echo = true) {
  termios m = harness::default_modes();
  m.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  if (!echo) m.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  t.start_modes(m);
  t.hold_terminal(true);
}

bool output_has(Term& t, std::string_view text) {
  return t.wait_for([&] { return t.output().find(text) != std::string::npos; }, 20000);
}

bool wait_raw(Term& t, bool raw = true) {
  return t.wait_for([&] { return harness::is_raw(t.tty_modes()) == raw; }, 20000);
}

// Starts exectest and waits until the prompt is shown and the terminal raw.
void start_waiting(Term& t) {
  ASSERT_TRUE(t.spawn({EXECTEST_BIN}));
  ASSERT_TRUE(output_has(t, kPrompt)) << t.output();
  ASSERT_TRUE(wait_raw(t));
  EXPECT_EQ(t.output().find("Got one!"), std::string::npos);
}

// The modes now against those before exectest started.
std::string modes_changed(const Term& t) {
  termios now{};
  if (!t.slave_modes(now)) return "the terminal cannot be read";
  return harness::mode_differences(t.modes_at_start(), now);
}

constexpr int kPatienceMs = 20000;  // only there so that a broken build hangs no test run

// One key ends the wait; with echo on, an echoed or half-read key would show
// in the output or stay in the input queue. Keys after it stay there.
TEST(Wait, KeyConsumedWholeAndUnechoed) {
  struct Case {
    std::string keys;
    std::string left;
  };
  const Case cases[] = {
      {"k", ""},
      {"\r", ""},
      {"\x1b[15~", ""},    // F5
      {"\x1bOP", ""},      // F1
      {"\x1b[1;5A", ""},   // Ctrl+Up
      {"\x1b[[A", ""},     // F1 of the Linux console
      {"\x1b", ""},        // Esc on its own
      {"\x1bx", ""},       // Alt+x
      {"\xc3\xa9", ""},    // a UTF-8 character
      {"\xe9", ""},        // a Latin-1 character, which looks like a UTF-8 lead byte
      {"\xe2\x95", ""},    // a UTF-8 character cut short
      // A string from the terminal is no keystroke: the key after it is
      {"\x1b]11;rgb:0000/0000/0000\x1b\\kq", "q"},
      {"\x1b]11;rgb:0000/0000/0000\x07kq", "q"},
      {"\x1bP>|xterm(388)\x1b\\\x1b_Gi=1;OK\x1b\\kq", "q"},
      {"\x1b[Aq", "q"},
      {"xy", "y"},
      // however long, and with strings or sequences inside it
      {"\x1b]52;c;" + std::string(64 * 1024, 'Q') + "\x07kq", "q"},
      {"\x1bP" + std::string(8192, '7') + "\x1b\\kq", "q"},
      {"\x1b]0;abc\x1b[31m def\x07kq", "q"},
      {"\x1b]0;a\x1b]0;b\x07" "c\x07kq", "q"},
      {"\x1b]0;a\x18kq", "q"},  // cancelled by CAN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    Term t;
    set_up(t);
    start_waiting(t);
    t.send(c.keys);
    EXPECT_EQ(t.wait_exit(kPatienceMs), 0);
    EXPECT_EQ(t.output(), extest::report(extest::memory_figure(t.output()), {}));
    EXPECT_EQ(modes_changed(t), "");
    EXPECT_EQ(t.leftover(), c.left);
  }
}

// Strings the terminal sends, each in a read of its own, leave the wait
// going; the key after them ends it.
TEST(Wait, StringsFromTheTerminalAreNoKeystroke) {
  Term t;
  set_up(t);
  start_waiting(t);
  t.send("\x1b]11;rgb:0000/0000/0000\x1b\\");
  t.send("\x1bP>|xterm(388)");
  t.send("\x1b\\");
  t.send("\x1b_Gi=31;OK\x07\x1b\\");
  EXPECT_FALSE(t.wait_for([&] { return t.exited(); }, 300));
  EXPECT_EQ(t.output().find("Got one!"), std::string::npos);
  t.send("k");
  EXPECT_EQ(t.wait_exit(kPatienceMs), 0);
  EXPECT_EQ(t.output(), extest::report(extest::memory_figure(t.output()), {}));
  EXPECT_EQ(modes_changed(t), "");
  EXPECT_EQ(t.leftover(), "");
}

TEST(Wait, KeyTypedAheadEndsIt) {
  Term t;
  set_up(t, false);  // no echo: the terminal would echo it before exectest starts
  t.type_ahead("t");
  ASSERT_TRUE(t.spawn({EXECTEST_BIN}));
  EXPECT_EQ(t.wait_exit(kPatienceMs), 0);
  EXPECT_EQ(t.output(), extest::report(extest::memory_figure(t.output()), {}));
  EXPECT_EQ(modes_changed(t), "");
  EXPECT_EQ(t.leftover(), "");
}

TEST(Wait, StandardInputFromAFileDoesNotEndIt) {
  const std::string file = ::testing::TempDir() + "exectest_stdin_" + std::to_string(getpid());
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("abc\n\x1b[15~\n", f);
  fclose(f);

  Term t;
  set_up(t);
  t.stdin_from(file);
  ASSERT_TRUE(t.spawn({EXECTEST_BIN}));
  ASSERT_TRUE(output_has(t, kPrompt));
  ASSERT_TRUE(wait_raw(t));
  EXPECT_FALSE(t.wait_for([&] { return t.exited(); }, 300));
  EXPECT_EQ(t.output().find("Got one!"), std::string::npos);
  t.send("k");
  EXPECT_EQ(t.wait_exit(kPatienceMs), 0);
  unlink(file.c_str());
  EXPECT_EQ(t.output(), extest::report(extest::memory_figure(t.output()), {}));
}

TEST(Wait, CtrlCEndsWith255) {
  Term t;
  set_up(t);
  start_waiting(t);
  t.send("\x03");
  EXPECT_EQ(t.wait_exit(kPatienceMs), 255);
  EXPECT_EQ(t.output(), up_to_prompt(t.output()));
  EXPECT_EQ(modes_changed(t), "");
  EXPECT_EQ(t.leftover(), "");
}

// Signals from outside: the modes come back whatever ends the program.
TEST(Wait, SignalsRestoreTheModes) {
  struct Case {
    int sig;
    int status;  // the exit status, or 128 + the signal that ended it
  };
  const Case cases[] = {{SIGINT, 255}, {SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP},
                        {SIGQUIT, 128 + SIGQUIT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    Term t;
    set_up(t);
    start_waiting(t);
    kill(t.pid(), c.sig);
    EXPECT_EQ(t.wait_exit(kPatienceMs), c.status);
    EXPECT_EQ(t.output(), up_to_prompt(t.output()));
    EXPECT_EQ(modes_changed(t), "");
  }
}

// Stopped from outside, it hands the terminal back as it was and takes it
// raw again when continued.
TEST(Wait, StopAndContinue) {
  Term t;
  set_up(t);
  t.run_as_job(true);
  ASSERT_TRUE(t.spawn({EXECTEST_BIN}));
  ASSERT_TRUE(output_has(t, kPrompt)) << t.output();
  ASSERT_TRUE(wait_raw(t));
  kill(t.pid(), SIGTSTP);
  ASSERT_TRUE(t.wait_for([&] { return harness::stopped(t.pid()); }, kPatienceMs));
  EXPECT_EQ(modes_changed(t), "");
  kill(t.pid(), SIGCONT);
  ASSERT_TRUE(wait_raw(t));
  t.send("k");
  EXPECT_EQ(t.wait_exit(kPatienceMs), 0);
  EXPECT_EQ(t.output(), extest::report(extest::memory_figure(t.output()), {}));
  EXPECT_EQ(modes_changed(t), "");
}

}  // namespace
