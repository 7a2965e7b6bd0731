// msgmaker on a terminal that stopped reading (a frozen ssh link, a stopped
// terminal window): its output blocks once the pty's buffer is full. The
// ending signals still end it, the message kept aside, and a resize meanwhile
// is drawn as soon as the terminal reads again, without a key.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/e2e/msgmaker_fixture.h"
#include "tests/e2e/stall.h"

namespace {

using stalled::ends_unread;
using stalled::pause_ms;
using stalled::stall;

class StalledOutput : public Msgmaker {};

// Ending signals and breaks while nothing is read: the program ends within
// a bounded wait, and once the terminal reads again it is back in the modes
// it had before (no mouse reports, paste brackets or application keys for
// the shell), whatever of the last frame it got.
TEST_F(StalledOutput, EndingSignalsAndBreaksEndTheProgramAndResetTheModes) {
  const struct {
    const char* name;
    int sig;             // sent from outside, or
    const char* typed;   // typed
    int status;
    bool kept;  // vorntal2.dat.save holds the message
  } cases[] = {
      {"SIGTERM", SIGTERM, "", 128 + SIGTERM, true},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP, true},
      {"SIGQUIT", SIGQUIT, "", 128 + SIGQUIT, false},
      {"SIGINT", SIGINT, "", 255, false},
      {"typed Ctrl+C", 0, "\x03", 255, false},
      {"keys, then a typed Ctrl+C", 0, "ab\x03", 255, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::MsgmakerSession s;
    ASSERT_TRUE(s.start()) << s.t.screen_dump();
    s.keys("some text");
    const harness::Term::InputModes during = s.t.input_modes();
    EXPECT_TRUE(during.mouse);
    EXPECT_TRUE(during.paste);
    EXPECT_TRUE(during.app_cursor);
    EXPECT_TRUE(during.app_keypad);
    ASSERT_TRUE(stall(s.t)) << "the output never blocked";
    const auto sent = std::chrono::steady_clock::now();
    if (c.sig) kill(s.t.pid(), c.sig);
    s.t.send(c.typed);
    // A generous limit, only so that a program that stays cannot hang the test.
    ASSERT_TRUE(ends_unread(s.t, 10000)) << "still running with its output blocked";
    const auto took = std::chrono::steady_clock::now() - sent;
    std::printf("%s: ended %lld ms after it\n", c.name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    // The modes went back without waiting for the output to drain.
    termios after{};
    ASSERT_TRUE(s.t.slave_modes(after));
    EXPECT_EQ(harness::mode_differences(s.t.modes_at_start(), after), "");
    EXPECT_EQ(s.t.wait_exit(), c.status);
    const harness::Term::InputModes left = s.t.input_modes();
    EXPECT_FALSE(left.mouse);
    EXPECT_FALSE(left.paste);
    EXPECT_FALSE(left.app_cursor);
    EXPECT_FALSE(left.app_keypad);
    EXPECT_TRUE(s.t.cursor_visible());
    EXPECT_TRUE(s.t.pen_is_default());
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
