// msgmaker on a terminal that stopped reading (a frozen ssh link, a stopped
// terminal window): its output blocks once the pty's buffer is full. The
// ending signals still end it, the message kept aside, and a resize meanwhile
// is drawn as soon as the terminal reads again, without a key.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/msgmaker_fixture.h"

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The bytes the program has handed to write() so far, from /proc; -1 when
// that cannot be read.
long bytes_written(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

// Stops reading the terminal and forces whole redraws by resizes until the
// program's output no longer fits into the pty: a redraw (over a thousand
// bytes) no longer gets through, at most the odd byte the pty still takes.
// False if that never happens.
bool stall(vt::Term& t) {
  long last = -1;
  int same = 0;
  for (int i = 0; i < 300 && same < 3; ++i) {
    t.resize(i % 2 ? 26 : 25, i % 2 ? 81 : 80);
    pause_ms(100);
    const long now = bytes_written(t.pid());
    if (now < 0) return false;
    same = last >= 0 && now - last < 64 ? same + 1 : 0;
    last = now;
  }
  return same >= 3;
}

// Waits for the program to end without reading its output; false after
// max_ms.
bool ends_unread(const vt::Term& t, int max_ms) {
  for (int waited = 0; waited < max_ms; waited += 20) {
    if (t.exited()) return true;
    pause_ms(20);
  }
  return t.exited();
}

class StalledOutput : public Msgmaker {};

TEST_F(StalledOutput, EndingSignalsEndTheProgramAndKeepTheMessage) {
  const struct {
    const char* name;
    int sig;
    bool kept;  // vorntal2.dat.save holds the message
  } cases[] = {
      {"SIGTERM", SIGTERM, true},
      {"SIGHUP", SIGHUP, true},
      {"SIGQUIT", SIGQUIT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vt::MsgmakerSession s;
    ASSERT_TRUE(s.start()) << s.t.screen_dump();
    s.keys("some text");
    ASSERT_TRUE(stall(s.t)) << "the output never blocked";
    kill(s.t.pid(), c.sig);
    // A generous limit, only so that a program that stays cannot hang the test.
    ASSERT_TRUE(ends_unread(s.t, 10000)) << "still running with its output blocked";
    // The modes went back without waiting for the output to drain.
    termios after{};
    ASSERT_TRUE(s.t.slave_modes(after));
    EXPECT_EQ(vt::mode_differences(s.t.modes_at_start(), after), "");
    EXPECT_EQ(s.t.wait_exit(), 128 + c.sig);
    if (c.kept) {
      EXPECT_EQ(s.read_file("vorntal2.dat.save"), header("", "", 9) + "some text");
    } else {
      EXPECT_FALSE(std::filesystem::exists(s.path("vorntal2.dat.save")));
    }
    EXPECT_FALSE(std::filesystem::exists(s.path("vorntal2.dat")));
  }
}

// The terminal made too small while nothing is read: once it reads again the
// notice comes with no key pressed; made large again, the editor is back
// with its message.
TEST_F(StalledOutput, AResizeIsDrawnOnceOutputFlows) {
  start();
  keys("kept");
  ASSERT_TRUE(stall(t)) << "the output never blocked";
  t.resize(20, 60);
  pause_ms(200);
  EXPECT_TRUE(t.wait_for([&] { return t.row_text(1).find("(it is 60x20).") != std::string::npos; }, 10000))
      << t.screen_dump();
  t.resize(25, 80);
  ASSERT_TRUE(t.wait_text(1, "VORNtal2 Msg Maker", 10000)) << t.screen_dump();
  keys("!");
  EXPECT_EQ(row(1), pad("kept!"));
  t.send("\x03");
  EXPECT_EQ(t.wait_exit(), 255);
}

}  // namespace
