// Every way out of both programs leaves the terminal's modes as they were
// found, and msgmaker's screen as it was.
#include <signal.h>

#include <string>
#include <vector>

#include "tests/e2e/terminal_faults.h"

namespace {

using namespace tfaults;

// One row of the table below. The leave member is a plain function pointer, so the lambdas capture
// nothing and reach the program only through the Session passed in. A failed ASSERT_TRUE inside
// one returns from that lambda alone; the loop still goes on to wait_exit.
struct ExitPath {
  const char* name;
  Program program;
  void (*leave)(Session&);
  int status;  // -1: the status is not this test's business
  bool file_written;
};

TEST(TerminalFaults, EveryWayOutRestoresTheModes) {
  const ExitPath paths[] = {
      {"save", Program::msgmaker,
       [](Session& f) { f.answer("1", "signed", "exectest"); }, 0, true},
      {"not writing anything", Program::msgmaker, [](Session& f) { f.answer("0", "", ""); }, 0, false},
      {"failed save, read-only file", Program::msgmaker,
       [](Session& f) {
         // These bytes double as a marker: the check after the exit counts the file as written
         // only if it holds something else.
         f.write_file("vorntal2.dat", "old bytes");
         ::chmod(f.path("vorntal2.dat").c_str(), 0444);
         f.answer("1", "", "");
       },
       -1, false},
      {"Ctrl+C while editing", Program::msgmaker, [](Session& f) { f.t.send("\x03"); }, 255, false},
      {"Ctrl+C at a question", Program::msgmaker,
       [](Session& f) {
         f.t.key(VTERM_KEY_FUNCTION(10));
         ASSERT_TRUE(f.wait_screen("Number of lines to write: "));
         // Each prompt is waited for before the next input, so the break arrives at the signature
         // question with "half" already typed.
         f.keys("3\r");
         ASSERT_TRUE(f.wait_screen("Signature string: "));
         f.t.send("half\x03");
       },
       255, false},
      {"SIGINT from outside", Program::msgmaker, [](Session& f) { kill(f.t.pid(), SIGINT); }, 255, false},
      {"SIGTERM", Program::msgmaker, [](Session& f) { kill(f.t.pid(), SIGTERM); }, 128 + SIGTERM, false},
      {"SIGHUP", Program::msgmaker, [](Session& f) { kill(f.t.pid(), SIGHUP); }, 128 + SIGHUP, false},
      {"SIGQUIT", Program::msgmaker, [](Session& f) { kill(f.t.pid(), SIGQUIT); }, 128 + SIGQUIT, false},
      {"a key", Program::exectest, [](Session& f) { f.t.send("k"); }, 0, false},
      {"a function key", Program::exectest, [](Session& f) { f.t.key(VTERM_KEY_FUNCTION(5)); }, 0, false},
      {"Ctrl+C", Program::exectest, [](Session& f) { f.t.send("\x03"); }, 255, false},
      {"SIGINT from outside", Program::exectest, [](Session& f) { kill(f.t.pid(), SIGINT); }, 255, false},
      {"SIGTERM", Program::exectest, [](Session& f) { kill(f.t.pid(), SIGTERM); }, 128 + SIGTERM, false},
      {"SIGHUP", Program::exectest, [](Session& f) { kill(f.t.pid(), SIGHUP); }, 128 + SIGHUP, false},
  };
  for (const ExitPath& p : paths) {
    SCOPED_TRACE(std::string(p.program == Program::msgmaker ? "msgmaker: " : "exectest: ") + p.name);
    Session f;
    if (p.program == Program::msgmaker) {
      f.start();
      f.keys("typed");
    } else {
      f.start_exectest();
    }
    // Without this check a program that never changed the modes would pass the comparison after
    // its exit.
    termios during{};
    ASSERT_TRUE(f.t.slave_modes(during));
    EXPECT_TRUE(is_raw(during));
    // Terminal modes a way out must undo, as if the program had set them.
    if (p.program == Program::msgmaker) f.t.scribble("\x1b[?25l\x1b[1;5;35;46m");
    p.leave(f);
    const int status = f.t.wait_exit(10000);
    ASSERT_NE(status, -1) << "still running\n" << f.t.screen_dump();
    // A negative status in the table skips only this comparison; the program must still have
    // ended.
    if (p.status >= 0) {
      EXPECT_EQ(status, p.status);
    }
    f.expect_modes_as_at_start();
    if (p.program == Program::msgmaker) {
      // After the failed save the file exists but still holds "old bytes", so the left side is
      // false, as the table expects. Where no file exists, && keeps read_file from being called.
      EXPECT_EQ(std::filesystem::exists(f.path("vorntal2.dat")) && f.read_file("vorntal2.dat") != "old bytes",
                p.file_written);
      // Application cursor and keypad mode: on while it ran, off on the way out.
      const std::string& out = f.t.output();
      // The last occurrence of each counts, so the final switch must be the one to off. npos is
      // the largest size_t and would pass off > on, hence the separate test for it.
      const std::size_t on = out.rfind("\x1b[?1h\x1b="), off = out.rfind("\x1b[?1l\x1b>");
      EXPECT_NE(on, std::string::npos);
      EXPECT_TRUE(off != std::string::npos && off > on) << "keypad mode left on";
      // The scribbled ?25l hid the cursor, and 1;5;35;46 set bold, blink and both colours; these
      // two checks need them undone.
      EXPECT_TRUE(f.t.cursor_visible());
      EXPECT_TRUE(f.t.pen_is_default());
    }
  }
}

}  // namespace
