// The terminal goes away under both programs, or a hang-up signal comes
// alone: what ends, how soon, and what is kept.
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/terminal_faults.h"

namespace {

using namespace tfaults;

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

}  // namespace
