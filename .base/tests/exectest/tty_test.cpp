// The keystroke wait on a pseudo-terminal that is exectest's controlling
// terminal.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "child.h"

namespace {

using extest::Pty;
using extest::Result;

constexpr char kPrompt[] = "Waiting for a keystroke....";

// The report up to the prompt, which a break leaves as the whole output.
std::string up_to_prompt(const std::string& out) {
  const std::string full = extest::report(extest::memory_figure(out), {});
  return full.substr(0, full.find(kPrompt) + sizeof kPrompt - 1);
}

// Starts exectest and waits until the prompt is shown and the terminal raw.
void start_waiting(Pty& pty) {
  pty.start({});
  ASSERT_TRUE(pty.read_until(kPrompt)) << pty.output();
  ASSERT_TRUE(pty.wait_raw());
  EXPECT_EQ(pty.output().find("Got one!"), std::string::npos);
}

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
      {"\x1b[Aq", "q"},
      {"xy", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    Pty pty;
    const termios before = pty.modes();
    start_waiting(pty);
    pty.type(c.keys);
    const Result r = pty.wait_exit();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, extest::report(extest::memory_figure(r.out), {}));
    EXPECT_TRUE(extest::same_modes(pty.modes(), before));
    EXPECT_EQ(pty.leftover(), c.left);
  }
}

TEST(Wait, KeyTypedAheadEndsIt) {
  Pty pty(false);  // no echo: the terminal would echo it before exectest starts
  const termios before = pty.modes();
  pty.type("t");
  pty.start({});
  const Result r = pty.wait_exit();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, extest::report(extest::memory_figure(r.out), {}));
  EXPECT_TRUE(extest::same_modes(pty.modes(), before));
  EXPECT_EQ(pty.leftover(), "");
}

TEST(Wait, StandardInputFromAFileDoesNotEndIt) {
  const std::string file = ::testing::TempDir() + "exectest_stdin_" + std::to_string(getpid());
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("abc\n\x1b[15~\n", f);
  fclose(f);

  Pty pty;
  pty.start({}, file.c_str());
  ASSERT_TRUE(pty.read_until(kPrompt));
  ASSERT_TRUE(pty.wait_raw());
  EXPECT_FALSE(pty.exited_within(300));
  EXPECT_EQ(pty.output().find("Got one!"), std::string::npos);
  pty.type("k");
  const Result r = pty.wait_exit();
  unlink(file.c_str());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, extest::report(extest::memory_figure(r.out), {}));
}

TEST(Wait, CtrlCEndsWith255) {
  Pty pty;
  const termios before = pty.modes();
  start_waiting(pty);
  pty.type("\x03");
  const Result r = pty.wait_exit();
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(r.out, up_to_prompt(r.out));
  EXPECT_TRUE(extest::same_modes(pty.modes(), before));
  EXPECT_EQ(pty.leftover(), "");
}

// Signals from outside: the modes come back whatever ends the program.
TEST(Wait, SignalsRestoreTheModes) {
  struct Case {
    int sig;
    int exit_code;
    int signal;
  };
  const Case cases[] = {{SIGINT, 255, 0}, {SIGTERM, -1, SIGTERM}, {SIGHUP, -1, SIGHUP},
                        {SIGQUIT, -1, SIGQUIT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    Pty pty;
    const termios before = pty.modes();
    start_waiting(pty);
    kill(pty.pid(), c.sig);
    const Result r = pty.wait_exit();
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_EQ(r.out, up_to_prompt(r.out));
    EXPECT_TRUE(extest::same_modes(pty.modes(), before));
  }
}

// Stopped from outside, it hands the terminal back as it was and takes it
// raw again when continued.
TEST(Wait, StopAndContinue) {
  Pty pty;
  const termios before = pty.modes();
  pty.start_as_job();
  ASSERT_TRUE(pty.read_until(kPrompt)) << pty.output();
  ASSERT_TRUE(pty.wait_raw());
  kill(pty.job_pid(), SIGTSTP);
  ASSERT_TRUE(pty.wait_job_stopped());
  EXPECT_TRUE(extest::same_modes(pty.modes(), before));
  kill(pty.job_pid(), SIGCONT);
  ASSERT_TRUE(pty.wait_raw());
  pty.type("k");
  const Result r = pty.wait_exit();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, extest::report(extest::memory_figure(r.out), {}));
  EXPECT_TRUE(extest::same_modes(pty.modes(), before));
}

}  // namespace
