// The fixture of the tests of the terminal misbehaving around both
// programs: a fresh terminal in modes no program would pick, exectest
// started and waited for, the modes compared with those at the start, one
// run of a table as a session, and a picture of the whole screen.
#pragma once

#include <termios.h>

#include <string>
#include <vector>

#include "tests/e2e/msgmaker_fixture.h"

namespace tfaults {

enum class Program { msgmaker, exectest };

inline constexpr char kPrompt[] = "Waiting for a keystroke....";

// A fresh terminal's modes with a few settings no program would pick, so
// that putting back some standard modes instead of the ones found shows.
inline termios unusual_modes() {
  termios m = harness::default_modes();
  m.c_iflag |= IXANY;
  m.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  m.c_cc[VERASE] = 8;
  m.c_cc[VKILL] = 21;
  m.c_cc[VMIN] = 3;
  m.c_cc[VTIME] = 7;
  cfsetspeed(&m, B19200);
  return m;
}

using harness::is_raw;
using harness::mode_differences;
using harness::stopped;

// A picture of the whole screen: every cell's character and colours, and
// the cursor.
inline std::string picture(const harness::Term& t) {
  std::string s;
  for (int r = 1; r <= t.rows(); ++r) {
    for (int c = 1; c <= t.cols(); ++c) {
      const harness::Cell cell = t.cell(c, r);
      s += harness::utf8(cell.ch);
      s += static_cast<char>('A' + cell.fg + 2);
      s += static_cast<char>('A' + cell.bg + 2);
      s += cell.blink ? '*' : '.';
    }
    s += '\n';
  }
  return s + std::to_string(t.cursor().first) + "," + std::to_string(t.cursor().second);
}

class Faults : public Msgmaker {
 protected:
  void SetUp() override {
    Msgmaker::SetUp();
    t.start_modes(unusual_modes());
  }

  void start_exectest(const std::vector<std::string>& argv = {EXECTEST_BIN}) {
    ASSERT_TRUE(t.spawn(argv, dir));
    ASSERT_TRUE(wait_screen(kPrompt)) << t.screen_dump();
    termios m{};
    ASSERT_TRUE(t.wait_for([&] { return t.slave_modes(m) && is_raw(m); })) << "never raw";
  }

  void expect_modes_as_at_start() {
    termios after{};
    ASSERT_TRUE(t.slave_modes(after));
    EXPECT_EQ(mode_differences(t.modes_at_start(), after), "");
  }
};

// One run of a table: the fixture set up and torn down around one program.
class Session : public Faults {
 public:
  Session() { SetUp(); }
  ~Session() override { TearDown(); }
  void TestBody() override {}
  using Msgmaker::answer;
  using Msgmaker::key;
  using Msgmaker::keys;
  using Msgmaker::pad;
  using Msgmaker::row;
  using Msgmaker::path;
  using Msgmaker::read_file;
  using Msgmaker::start;
  using Msgmaker::t;
  using Msgmaker::wait_screen;
  using Msgmaker::window_cursor;
  using Msgmaker::write_file;
  using Faults::expect_modes_as_at_start;
  using Faults::start_exectest;
};

// F10, the number of lines, and part of the signature typed.
inline void into_the_signature(Session& f, const char* lines, const char* typed) {
  f.t.key(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(f.wait_screen("Number of lines to write: "));
  f.keys(std::string(lines) + "\r");
  ASSERT_TRUE(f.wait_screen("Signature string: "));
  f.keys(typed);
}

}  // namespace tfaults
