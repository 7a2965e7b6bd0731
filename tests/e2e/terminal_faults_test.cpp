// The terminal misbehaving around both programs: hung up, stopped and
// continued, resized while keys arrive, fed random keys; and the terminal's
// modes after every way out.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/common/seeded_random.h"
#include "tests/e2e/msgmaker_fixture.h"

namespace {

constexpr char kPrompt[] = "Waiting for a keystroke....";

// A fresh terminal's modes with a few settings no program would pick, so
// that putting back some standard modes instead of the ones found shows.
termios unusual_modes() {
  termios m = vt::default_modes();
  m.c_iflag |= IXANY;
  m.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
  m.c_cc[VERASE] = 8;
  m.c_cc[VKILL] = 21;
  m.c_cc[VMIN] = 3;
  m.c_cc[VTIME] = 7;
  cfsetspeed(&m, B19200);
  return m;
}

using vt::is_raw;
using vt::mode_differences;
using vt::stopped;

// A picture of the whole screen: every cell's character and colours, and
// the cursor.
std::string picture(const vt::Term& t) {
  std::string s;
  for (int r = 1; r <= t.rows(); ++r) {
    for (int c = 1; c <= t.cols(); ++c) {
      const vt::Cell cell = t.cell(c, r);
      s += vt::utf8(cell.ch);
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

// ---------------------------------------------------------------------------
// Every way out leaves the terminal's modes as they were before the start.

enum class Program { msgmaker, exectest };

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
    termios during{};
    ASSERT_TRUE(f.t.slave_modes(during));
    EXPECT_TRUE(is_raw(during));
    // Terminal modes a way out must undo, as if the program had set them.
    if (p.program == Program::msgmaker) f.t.scribble("\x1b[?25l\x1b[1;5;35;46m");
    p.leave(f);
    const int status = f.t.wait_exit(10000);
    ASSERT_NE(status, -1) << "still running\n" << f.t.screen_dump();
    if (p.status >= 0) {
      EXPECT_EQ(status, p.status);
    }
    f.expect_modes_as_at_start();
    if (p.program == Program::msgmaker) {
      EXPECT_EQ(std::filesystem::exists(f.path("vorntal2.dat")) && f.read_file("vorntal2.dat") != "old bytes",
                p.file_written);
      // Application cursor and keypad mode: on while it ran, off on the way out.
      const std::string& out = f.t.output();
      const std::size_t on = out.rfind("\x1b[?1h\x1b="), off = out.rfind("\x1b[?1l\x1b>");
      EXPECT_NE(on, std::string::npos);
      EXPECT_TRUE(off != std::string::npos && off > on) << "keypad mode left on";
      EXPECT_TRUE(f.t.cursor_visible());
      EXPECT_TRUE(f.t.pen_is_default());
    }
  }
}

// ---------------------------------------------------------------------------
// The terminal goes away: the program ends soon, without spinning; msgmaker
// leaves vorntal2.dat as it was and keeps the message in vorntal2.dat.save,
// with the answers given so far.

struct HangUp {
  const char* name;
  Program program;
  bool ignore_sighup;   // started as by nohup: only the dead tty tells
  bool background;      // a background job that may not read: its reads fail with EIO
  bool as_job;          // a foreground job, not the session leader that the hang-up signals
  bool existing_file;   // a data file there before, which must stay as it was
  void (*before)(Session&);  // brings the program to the moment
  void (*cut)(Session&);     // how the terminal goes
  // What vorntal2.dat.save must hold: one of these; none for no file.
  std::vector<std::string> saves;
};

void close_master(Session& f) { f.t.hang_up(); }
void signal_hup(Session& f) { kill(f.t.pid(), SIGHUP); }
void signal_term(Session& f) { kill(f.t.pid(), SIGTERM); }

const std::string kTyped = header("", "", 9) + "some text";
const std::string kTypedSigned = header("half an answer", "", 9) + "some text";

void type_a_key(Session& f) { f.t.send("k"); }

void nothing(Session&) {}
// F10, the number of lines, and part of the signature typed.
void into_the_signature(Session& f, const char* lines, const char* typed) {
  f.t.key(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(f.wait_screen("Number of lines to write: "));
  f.keys(std::string(lines) + "\r");
  ASSERT_TRUE(f.wait_screen("Signature string: "));
  f.keys(typed);
}
void at_signature(Session& f) { into_the_signature(f, "2", "half an answ"); }
void at_program_name(Session& f) {
  at_signature(f);
  f.keys("er\r");
  ASSERT_TRUE(f.wait_screen("Filename to exec: "));
}
// Up in row 1 beeps: the program pauses, then takes the letter read with
// it and draws it into a terminal that is no longer there.
void in_a_beep(Session& f) { f.t.send("\x1b[AZ"); }

TEST(TerminalFaults, HangUpEndsProgramsPromptlyAndKeepsTheMessageAside) {
  // program, SIGHUP ignored, background, as a job, a data file there before.
  const HangUp cases[] = {
      {"SIGHUP while editing", Program::msgmaker, false, false, false, true, nothing, signal_hup, {kTyped}},
      {"SIGTERM while editing", Program::msgmaker, false, false, false, true, nothing, signal_term, {kTyped}},
      {"SIGTERM at the program name", Program::msgmaker, false, false, false, true, at_program_name, signal_term,
       {kTypedSigned}},
      {"window closed while editing", Program::msgmaker, false, false, false, true, nothing, close_master, {kTyped}},
      {"window closed while editing, SIGHUP ignored", Program::msgmaker, true, false, false, true, nothing,
       close_master, {kTyped}},
      {"window closed while editing, no file yet", Program::msgmaker, true, false, false, false, nothing,
       close_master, {kTyped}},
      {"window closed while editing a job", Program::msgmaker, false, false, true, true, nothing,
       close_master, {kTyped}},
      {"window closed in a beep, SIGHUP ignored", Program::msgmaker, true, false, false, true, in_a_beep,
       close_master, {kTyped, header("", "", 10) + "some textZ"}},
      {"window closed at the signature", Program::msgmaker, false, false, false, true, at_signature,
       close_master, {kTyped}},
      {"window closed at the signature, SIGHUP ignored", Program::msgmaker, true, false, false, false,
       at_signature, close_master, {kTyped}},
      {"window closed at the program name, SIGHUP ignored", Program::msgmaker, true, false, false, true,
       at_program_name, close_master, {kTypedSigned}},
      {"window closed at the program name of a job", Program::msgmaker, false, false, true, false,
       at_program_name, close_master, {kTypedSigned}},
      {"SIGHUP at the program name", Program::msgmaker, false, false, false, false, at_program_name,
       signal_hup, {kTypedSigned}},
      {"a key read in the background fails", Program::msgmaker, false, true, false, true, nothing,
       type_a_key, {}},
      {"SIGHUP in the key wait", Program::exectest, false, false, false, false, nothing, signal_hup, {}},
      {"window closed in the key wait", Program::exectest, false, false, false, false, nothing, close_master, {}},
      {"window closed in the key wait, SIGHUP ignored", Program::exectest, true, false, false, false, nothing,
       close_master, {}},
      {"window closed in the key wait of a job", Program::exectest, false, false, true, false, nothing,
       close_master, {}},
  };
  for (const HangUp& c : cases) {
    SCOPED_TRACE(c.name);
    Session f;
    if (c.existing_file) f.write_file("vorntal2.dat", "old bytes");
    f.t.run_as_job(c.as_job);
    const std::string bin = c.program == Program::msgmaker ? MSGMAKER_BIN : EXECTEST_BIN;
    std::vector<std::string> argv = {bin};
    if (c.ignore_sighup) argv = {"/bin/sh", "-c", "trap '' HUP; exec " + bin};
    // With job control on, the shell keeps the terminal and the program runs
    // as a background job, allowed to set modes and write but not to read.
    if (c.background) argv = {"/bin/sh", "-c", "trap '' TTIN TTOU; set -m; " + bin + " & wait $!"};
    if (c.program == Program::msgmaker) {
      f.start(argv);
      if (!c.background) f.keys("some text");
    } else {
      f.start_exectest(argv);
    }
    c.before(f);
    c.cut(f);
    // A generous limit, only so that a program that stays cannot hang the test.
    const int status = f.t.wait_exit(10000);
    ASSERT_NE(status, -1) << "still running after the hang-up";
    EXPECT_NE(status, 0);
    // Spinning on a dead terminal until the limit would cost seconds of CPU;
    // a program that ends at once needs a few milliseconds.
    EXPECT_LT(f.t.cpu_ms(), 2000);
    if (c.existing_file) {
      EXPECT_EQ(f.read_file("vorntal2.dat"), "old bytes");
    } else {
      EXPECT_FALSE(std::filesystem::exists(f.path("vorntal2.dat")));
    }
    if (c.saves.empty()) {
      EXPECT_FALSE(std::filesystem::exists(f.path("vorntal2.dat.save")));
    } else {
      const std::string kept = f.read_file("vorntal2.dat.save");
      EXPECT_NE(std::find(c.saves.begin(), c.saves.end(), kept), c.saves.end())
          << "vorntal2.dat.save holds " << kept.size() << " bytes: " << kept.substr(kept.size() < 80 ? 0 : 80);
    }
    if (c.cut != close_master) f.expect_modes_as_at_start();
    // A terminal still there is told where the message went, on a row of
    // its own below the picture.
    if (c.cut != close_master && !c.saves.empty()) {
      f.t.settle();
      bool told = false;
      for (int r = 1; r <= f.t.rows(); ++r)
        told = told || f.t.row_text(r).rfind("The message was kept in vorntal2.dat.save   ", 0) == 0;
      EXPECT_TRUE(told) << f.t.screen_dump();
    }
  }
}


// The user's own break keeps nothing aside, and a blank window has nothing
// to keep.
TEST(TerminalFaults, BreakAndBlankWindowKeepNothingAside) {
  {
    SCOPED_TRACE("Ctrl+C");
    Session f;
    f.start();
    f.keys("some text");
    f.keys("\x03");
    EXPECT_EQ(f.t.wait_exit(10000), 255);
    EXPECT_FALSE(std::filesystem::exists(f.path("vorntal2.dat.save")));
  }
  {
    SCOPED_TRACE("SIGHUP, window blank");
    Session f;
    f.start();
    f.keys("a\b");  // typed and taken back: the window is blank again
    kill(f.t.pid(), SIGHUP);
    EXPECT_EQ(f.t.wait_exit(10000), 128 + SIGHUP);
    EXPECT_FALSE(std::filesystem::exists(f.path("vorntal2.dat.save")));
  }
  {
    SCOPED_TRACE("saved by the dialogue: nothing beside it");
    Session f;
    f.start();
    f.keys("saved");
    f.answer("1", "", "");
    EXPECT_EQ(f.t.wait_exit(10000), 0);
    EXPECT_EQ(f.read_file("vorntal2.dat").substr(80), "saved");
    EXPECT_FALSE(std::filesystem::exists(f.path("vorntal2.dat.save")));
  }
}

// Started as by nohup, a hang-up signal alone (the terminal still there)
// does not end the editor.
TEST_F(Faults, IgnoredHangUpSignalStaysIgnored) {
  start({"/bin/sh", "-c", "trap '' HUP; exec " MSGMAKER_BIN});
  keys("abc");
  kill(t.pid(), SIGHUP);
  t.settle(200);
  ASSERT_FALSE(t.exited());
  keys("d");
  EXPECT_EQ(row(1), pad("abcd"));
  answer("0", "", "");
  EXPECT_EQ(t.wait_exit(), 0);
  expect_modes_as_at_start();
}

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
    vt::Term& t = f.t;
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
