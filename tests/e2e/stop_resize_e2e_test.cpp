// Both programs stopped from outside and continued, resized while keys
// arrive, and fed random keys through the terminal.
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/common/seeded_random.h"

#include "tests/e2e/terminal_faults.h"

namespace {

using namespace tfaults;

// ---------------------------------------------------------------------------
// Stopped from outside and continued.

struct StopCase {
  const char* name;
  void (*before)(Session&);      // brings the program to the moment
  void (*stop_now)(Session&);    // just before the stop
  void (*afterwards)(Session&);  // goes on after the continue, to the end
  const char* typed_while_stopped = "";  // echoed by the terminal, read on continue
};

void two_rows(Session& f) {
  f.keys("before the stop");
  f.key(VTERM_KEY_ENTER);
  f.keys("row two");
  f.key(VTERM_KEY_LEFT);
}
void go_on_editing(Session& f) {
  f.keys("!");
  EXPECT_EQ(f.row(1), f.pad("before the stop"));
  EXPECT_EQ(f.row(2), f.pad("row tw!"));
  f.answer("0", "", "");
  EXPECT_EQ(f.t.wait_exit(), 0);
}
void one_row(Session& f) { f.keys("in row one"); }
void go_on_in_row_one(Session& f) {
  f.keys("!");  // read once the rest of the beep's pause is over
  EXPECT_TRUE(f.t.wait_for([&] { return f.row(1) == f.pad("in row one!"); })) << f.t.screen_dump();
  f.answer("0", "", "");
  EXPECT_EQ(f.t.wait_exit(), 0);
}
void to_the_signature(Session& f) {
  f.keys("kept");
  into_the_signature(f, "1", "sig");
}
void finish_the_answers(Session& f) {
  f.keys("ned\r");
  ASSERT_TRUE(f.wait_screen("Filename to exec: "));
  f.keys("prog\r");
  EXPECT_EQ(f.t.wait_exit(), 0);
  EXPECT_EQ(f.read_file("vorntal2.dat"), header("signed", "PROG", 4) + "kept");
}
void typed_ahead_read(Session& f) {
  EXPECT_TRUE(f.t.wait_for([&] { return f.row(2) == f.pad("row twQz"); })) << f.t.screen_dump();
  EXPECT_EQ(f.window_cursor(), (std::pair{9, 2}));
  // The terminal's echo while stopped is drawn over.
  for (int r = 1; r <= 25; ++r) {
    if (r != 4) {
      EXPECT_EQ(f.t.row_text(r).find("Qz"), std::string::npos) << "row " << r << "\n" << f.t.screen_dump();
    }
  }
  f.answer("0", "", "");
  EXPECT_EQ(f.t.wait_exit(), 0);
}
void beep_up(Session& f) { f.t.send("\x1b[A"); }  // Up in row 1: a 100 ms tone
void no_key(Session&) {}

TEST(TerminalFaults, StopHandsTheTerminalBackAndContinueRedrawsEverything) {
  const StopCase cases[] = {
      {"waiting for a key", two_rows, no_key, go_on_editing},
      {"in the pause of a beep", one_row, beep_up, go_on_in_row_one},
      {"at a question of the save dialogue", to_the_signature, no_key, finish_the_answers},
      {"keys typed while stopped", two_rows, no_key, typed_ahead_read, "Qz"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session f;
    harness::Term& t = f.t;
    t.run_as_job(true);
    f.start();
    c.before(f);
    const std::string was = picture(t);
    // Modes the stop must undo, as if set before it.
    t.scribble("\x1b[?25l\x1b[1;5;7;35;46m");
    ASSERT_FALSE(t.cursor_visible());

    c.stop_now(f);
    kill(t.pid(), SIGTSTP);
    ASSERT_TRUE(t.wait_for([&] { return stopped(t.pid()); })) << "never stopped";
    t.settle(100);
    termios m{};
    ASSERT_TRUE(t.slave_modes(m));
    EXPECT_EQ(mode_differences(t.modes_at_start(), m), "");
    EXPECT_TRUE(t.cursor_visible());
    EXPECT_TRUE(t.pen_is_default());

    // What a shell might show meanwhile: cleared, text, colours, the cursor
    // elsewhere.
    t.scribble("\x1b[H\x1b[2J\x1b[1;33;45m[1]+  Stopped   msgmaker\r\n");
    for (int r = 3; r <= 25; ++r) t.scribble("\x1b[" + std::to_string(r) + ";1H" + std::string(79, '#'));
    t.scribble("\x1b[42m\x1b[12;40H$ ");
    ASSERT_NE(picture(t), was);
    t.send(c.typed_while_stopped);
    t.settle(50);

    kill(t.pid(), SIGCONT);
    if (*c.typed_while_stopped == 0) {
      EXPECT_TRUE(t.wait_for([&] { return picture(t) == was; })) << t.screen_dump();
    }
    termios raw{};
    EXPECT_TRUE(t.wait_for([&] { return t.slave_modes(raw) && is_raw(raw); }));

    c.afterwards(f);
    f.expect_modes_as_at_start();
  }
}

// ---------------------------------------------------------------------------
// A storm of resizes while keys arrive loses no key.

TEST_F(Faults, ResizeStormLosesNoKey) {
  start();
  const std::pair<int, int> sizes[] = {{30, 100}, {25, 80}, {24, 80}, {50, 132}, {25, 79}, {26, 81}};
  std::string typed;
  for (int i = 0; i < 250; ++i) {
    std::string piece;
    for (int j = 0; j < 3; ++j) piece.push_back(static_cast<char>('a' + (i * 3 + j) % 26));
    if (i % 10 == 9) piece.back() = static_cast<char>('0' + i / 10 % 10);
    t.send(piece);
    typed += piece;
    const auto [rows, cols] = sizes[i % std::size(sizes)];
    t.resize(rows, cols);
    if (i % 25 == 0) t.settle(5);
  }
  t.resize(25, 80);
  ASSERT_EQ(typed.size(), 750u);
  auto window = [&] {
    std::string w;
    for (int y = 1; y <= 20; ++y) w += row(y).substr(0, 40);
    return w;
  };
  const std::string want = typed + std::string(800 - typed.size(), ' ');
  t.wait_for([&] { return window() == want && window_cursor() == std::pair{31, 19}; }, 20000);
  EXPECT_EQ(window(), want) << t.screen_dump();
  EXPECT_EQ(window_cursor(), (std::pair{31, 19}));
}

// ---------------------------------------------------------------------------
// Random keys through the terminal: the program keeps answering.

TEST_F(Faults, RandomKeysThroughThePty) {
  start();
  // The editor's keys as xterm, tmux, the Linux console and rxvt send them,
  // and others it ignores; never F10 or Ctrl+C, which would end the run.
  const char* forms[] = {
      "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1bOA", "\x1bOB", "\x1bOC", "\x1bOD",
      "\x1bOH", "\x1bOF", "\x1b[H", "\x1b[F", "\x1b[1~", "\x1b[4~", "\x1b[7~", "\x1b[8~",
      "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~", "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS",
      "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[23~", "\x1b[24~",
      "\x1b[1;5F", "\x1b[8^", "\x1b[1;5H", "\x1b[1;2P", "\x1b[[A", "\x1b[[E", "\x1bx", "\x1b\x1bOP",
      "\x7f", "\x08", "\r", "\t", "\x1a", "\x1c", "\xc3\xa9", "\xe2\x82\xac", "\xff", "\x1b[999;999X",
  };
  SeededRandom rng(20261222);
  int keys_sent = 0;
  for (int burst = 0; burst < 200; ++burst) {
    std::string bytes;
    for (int k = 0; k < 15; ++k, ++keys_sent) {
      const auto pick = rng() % 100;
      if (pick < 45) {
        bytes.push_back(static_cast<char>(' ' + rng() % 95));
      } else if (pick < 95) {
        bytes += forms[rng() % std::size(forms)];
      } else {
        // ESC and a literal code (never 3 alone, which could read as a break).
        bytes += "\x1b";
        uint8_t c = static_cast<uint8_t>(rng() % 256);
        if (c == 3 || c == 0x1b || c == '[' || c == 'O') c = 'q';
        bytes.push_back(static_cast<char>(c));
      }
    }
    t.send(bytes);
    t.settle(10);
    ASSERT_FALSE(t.exited()) << "ended after " << keys_sent << " keys";
  }
  t.settle(300, 60000);
  // Still answering: a known key sequence has its known effect.
  keys("\x1b[H\x1b[1;5F");  // Home, then clear to the end of the row
  keys("OK");
  auto answered = [&] {
    const auto [x, y] = window_cursor();
    return x == 3 && y >= 1 && y <= 20 && row(y) == pad("OK");
  };
  EXPECT_TRUE(t.wait_for(answered, 20000)) << t.screen_dump();
  answer("0", "", "");
  EXPECT_EQ(t.wait_exit(), 0);
  expect_modes_as_at_start();
}

}  // namespace
