// msgmaker on a terminal that stopped reading (a frozen ssh link, a stopped
// terminal window): its output blocks once the pty's buffer is full. The
// ending signals still end it, the message kept aside, and a resize meanwhile
// is drawn as soon as the terminal reads again, without a key.
#include <signal.h>

#include <filesystem>
#include <string>

#include "tests/e2e/msgmaker_fixture.h"
#include "tests/e2e/stall.h"

namespace {

using stalled::ends_unread;
using stalled::pause_ms;
using stalled::stall;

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
    harness::MsgmakerSession s;
    ASSERT_TRUE(s.start()) << s.t.screen_dump();
    s.keys("some text");
    ASSERT_TRUE(stall(s.t)) << "the output never blocked";
    kill(s.t.pid(), c.sig);
    // A generous limit, only so that a program that stays cannot hang the test.
    ASSERT_TRUE(ends_unread(s.t, 10000)) << "still running with its output blocked";
    // The modes went back without waiting for the output to drain.
    termios after{};
    ASSERT_TRUE(s.t.slave_modes(after));
    EXPECT_EQ(harness::mode_differences(s.t.modes_at_start(), after), "");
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
