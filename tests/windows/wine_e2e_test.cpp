// msgmaker.exe under wine against the Unix build: the same screens, the
// same file, the same notices and ways out.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "console/pc/cp437.h"
#include "tests/common/data_file.h"
#include "tests/windows/under_wine.h"

namespace {

using namespace wine_e2e;

TEST_F(UnderWine, StartupScreenIsTheUnixOneCellForCell) {
  Session win, nix;
  start_wine(win);
  start_unix(nix);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const harness::Cell a = win.t.cell(col, row), b = nix.t.cell(col, row);
      ASSERT_EQ(static_cast<uint32_t>(a.ch), static_cast<uint32_t>(b.ch)) << col << "," << row << "\n"
                                                                          << win.t.screen_dump();
      ASSERT_EQ(shown_fg(a), b.fg) << col << "," << row;
      ASSERT_EQ(shown_bg(a), b.bg) << col << "," << row;
    }
  }
  EXPECT_EQ(win.t.cursor(), nix.t.cursor());
  // The character chart: every code's glyph through WriteConsoleOutputW.
  EXPECT_EQ(win.t.cell(66, 4).ch, U'☺');
  EXPECT_EQ(win.t.cell(66, 15).ch, U'▒');
  EXPECT_EQ(win.t.cell(80, 19).ch, U'\u00A0');
}

TEST_F(UnderWine, EditingAndTheSaveGiveTheUnixFileByteForByte) {
  Session win, nix;
  start_wine(win);
  edit_session(win, keys, key, esc_then);
  start_unix(nix);
  edit_session(nix, [](Session& r, std::string_view b) { r.t.send(b); r.t.settle(60); },
               [](Session& r, int k) { r.t.key(k); r.t.settle(60); },
               [](Session& r, std::string_view b) { r.t.send("\x1b"); r.t.settle(120); r.t.send(b); r.t.settle(60); });
  EXPECT_EQ(win.t.wait_exit(kStepMs), 0) << win.t.screen_dump();
  EXPECT_EQ(nix.t.wait_exit(), 0) << nix.t.screen_dump();

  const std::string want = nix.read_file("vorntal2.dat");
  ASSERT_GT(want.size(), 120u) << "the Unix build's file";
  EXPECT_EQ(want.substr(0, 80), header("Made under wine", "EXECTEST.EXE", static_cast<int>(want.size() - 80)));
  EXPECT_EQ(win.read_file("vorntal2.dat"), want);
  // The listing and the report, row for row.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(win.t.row_text(row), nix.t.row_text(row)) << "row " << row;
  for (const auto& e : std::filesystem::directory_iterator(win.dir))
    EXPECT_EQ(e.path().filename(), "vorntal2.dat") << "left behind";
}

TEST_F(UnderWine, EscThenAnyKeyAndTheEditingKeys) {
  Session win;
  start_wine(win);
  esc_then(win, "\x1b");           // ESC ESC: code 27's glyph, the left arrow
  esc_then(win, "\r");             // code 13: the note
  keys(win, "ab");
  key(win, VTERM_KEY_LEFT);
  key(win, VTERM_KEY_INS);         // a blank pushed in before b
  key(win, VTERM_KEY_END);
  keys(win, "c");
  EXPECT_EQ(win.row(1), "←♪a bc" + std::string(34, ' ') + "|") << win.t.screen_dump();
  EXPECT_EQ(win.t.cursor(), (std::pair{26, 3}));
  EXPECT_EQ(win.t.cell(20, 3).fg, 9);  // light red on blue
  EXPECT_EQ(win.t.cell(20, 3).bg, 4);
}

// A file without write permission is read-only to wine too (its read-only
// attribute): the save gives the Unix build's error line and status.
TEST_F(UnderWine, ReadOnlyFileGivesTheUnixErrorLine) {
  Session win;
  {
    std::ofstream(win.dir + "/vorntal2.dat", std::ios::binary) << "old content";
  }
  std::filesystem::permissions(win.dir + "/vorntal2.dat", std::filesystem::perms::owner_read);
  start_wine(win);
  keys(win, "new");
  ASSERT_NO_FATAL_FAILURE(to_last_question(win, "1", "s"));
  keys(win, "x\r");
  EXPECT_EQ(win.t.wait_exit(kStepMs), 1) << win.t.screen_dump();
  EXPECT_NE(win.find_row("Could not write vorntal2.dat: Permission denied"), 0) << win.t.screen_dump();
  EXPECT_EQ(win.read_file("vorntal2.dat"), "old content");
}

// A terminal smaller than 80x22: the notice of the Unix build, wrapped to
// the width as there, until the program ends.
TEST_F(UnderWine, SmallTerminalShowsTheNotice) {
  const struct {
    int rows, cols;
    std::vector<std::string> lines;
  } cases[] = {
      {20, 70, {"Please make the terminal at least 80x22 (it is 70x20)."}},
      {24, 79, {"Please make the terminal at least 80x22 (it is 79x24)."}},
      {21, 80, {"Please make the terminal at least 80x22 (it is 80x21)."}},
      {10, 20, {"Please make the", "terminal at least", "80x22 (it is 20x10)."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    Session win(c.rows, c.cols), nix(c.rows, c.cols);
    ASSERT_TRUE(win.t.spawn({"wine", bin_dir + "/msgmaker.exe"}, win.dir, wine_env()));
    ASSERT_TRUE(nix.t.spawn({MSGMAKER_BIN}, nix.dir));
    EXPECT_TRUE(win.t.wait_for([&] { return win.t.row_text(static_cast<int>(c.lines.size())).find(c.lines.back()) == 0; },
                               kStartMs))
        << win.t.screen_dump();
    EXPECT_TRUE(nix.t.wait_text(static_cast<int>(c.lines.size()), c.lines.back())) << nix.t.screen_dump();
    win.t.settle(200, kStepMs);
    for (int row = 1; row <= c.rows; ++row) EXPECT_EQ(win.t.row_text(row), nix.t.row_text(row)) << "row " << row;
    win.t.send("\x03");
    nix.t.send("\x03");
    EXPECT_EQ(win.t.wait_exit(kStepMs), 255) << win.t.screen_dump();
    EXPECT_EQ(nix.t.wait_exit(), 255) << nix.t.screen_dump();
    // The ^C on a line of its own below the notice, as on Unix.
    const int below = static_cast<int>(c.lines.size()) + 1;
    if (below <= c.rows) {
      EXPECT_EQ(win.t.row_text(below).substr(0, 2), "^C") << win.t.screen_dump();
      EXPECT_EQ(nix.t.row_text(below).substr(0, 2), "^C") << nix.t.screen_dump();
    }
  }
}

// A terminal of 80x24 is enough: the editor in rows 1-22, and in the
// dialogue the 24 rows that hold the cursor, cell for cell the Unix
// build's at the same size, down to the report and the file.
TEST_F(UnderWine, EightyByTwentyFourShowsThePictureCutAsOnUnix) {
  Session win(24, 80), nix(24, 80);
  start_wine(win);
  start_unix(nix);
  auto same_screen = [&](const char* when) {
    for (int row = 1; row <= 24; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const harness::Cell a = win.t.cell(col, row), b = nix.t.cell(col, row);
        ASSERT_EQ(static_cast<uint32_t>(a.ch), static_cast<uint32_t>(b.ch))
            << when << ": " << col << "," << row << "\n" << win.t.screen_dump() << "\nUnix:\n" << nix.t.screen_dump();
        ASSERT_EQ(shown_fg(a), b.fg) << when << ": " << col << "," << row;
        ASSERT_EQ(shown_bg(a), b.bg) << when << ": " << col << "," << row;
      }
    }
    EXPECT_EQ(win.t.cursor(), nix.t.cursor()) << when;
  };
  same_screen("start");
  const std::string text = "Twenty-four rows";
  keys(win, text);
  nix.t.send(text);
  nix.t.settle(60);
  for (Session* r : {&win, &nix}) r->t.key(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(win.wait_screen("Number of lines to write: ")) << win.t.screen_dump();
  ASSERT_TRUE(nix.wait_screen("Number of lines to write: ")) << nix.t.screen_dump();
  win.t.settle(200, kStepMs);
  nix.t.settle(60);
  same_screen("the first question");
  keys(win, "1\r");
  nix.t.send("1\r");
  ASSERT_TRUE(win.wait_screen("Signature string: ")) << win.t.screen_dump();
  ASSERT_TRUE(nix.wait_screen("Signature string: ")) << nix.t.screen_dump();
  keys(win, "cut\r");
  nix.t.send("cut\r");
  ASSERT_TRUE(win.wait_screen("Filename to exec: ")) << win.t.screen_dump();
  ASSERT_TRUE(nix.wait_screen("Filename to exec: ")) << nix.t.screen_dump();
  win.t.settle(200, kStepMs);
  nix.t.settle(60);
  same_screen("the last question");
  // The question is screen row 25: the rows shown start at row 2.
  EXPECT_EQ(nix.t.cursor().second, 24);
  EXPECT_EQ(win.find_row("Filename to exec: "), 24) << win.t.screen_dump();
  keys(win, "x\r");
  nix.t.send("x\r");
  EXPECT_EQ(win.t.wait_exit(kStepMs), 0) << win.t.screen_dump();
  EXPECT_EQ(nix.t.wait_exit(), 0) << nix.t.screen_dump();
  EXPECT_EQ(win.read_file("vorntal2.dat"), nix.read_file("vorntal2.dat"));
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(win.t.row_text(row), nix.t.row_text(row)) << "row " << row;
}

// The console goes away (closed, the user logging off, the system shutting
// down), while editing or in the dialogue: the message is kept in
// vorntal2.dat.save as the Unix build keeps it on a hang-up, vorntal2.dat
// left as it was. The events are sent as the console sends them, by a
// thread started in msgmaker.exe at the system's control routine.
TEST_F(UnderWine, ConsoleGoingAwayKeepsTheMessageAside) {
  const std::string sender = bin_dir + "/console_event.exe";
  ASSERT_TRUE(std::filesystem::exists(sender)) << sender << ": built with the Windows tests";
  const struct {
    const char* name;
    int event;
    bool in_dialogue;
    std::string want;  // empty: no file
  } cases[] = {
      {"closed while editing", 2, false, header("", "", 9) + "some text"},
      {"closed at the program name", 2, true, header("kept", "", 9) + "some text"},
      {"logging off while editing", 5, false, header("", "", 9) + "some text"},
      {"shutting down at the program name", 6, true, header("kept", "", 9) + "some text"},
      {"Ctrl+Break: the user's own break", 1, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session win;
    {
      std::ofstream(win.dir + "/vorntal2.dat", std::ios::binary) << "old bytes";
    }
    start_wine(win);
    keys(win, "some text");
    if (c.in_dialogue) {
      ASSERT_NO_FATAL_FAILURE(to_last_question(win, "2", "kept"));
      keys(win, "half");
    }
    const std::string send = "WINEPREFIX='" + prefix + "' WINEDEBUG=-all wine '" + sender + "' msgmaker.exe " +
                             std::to_string(c.event) + " </dev/null";
    ASSERT_EQ(std::system(send.c_str()), 0) << send;
    const int status = win.t.wait_exit(kStepMs);
    ASSERT_NE(status, -1) << "still running after the event\n" << win.t.screen_dump();
    EXPECT_NE(status, 0);
    EXPECT_EQ(win.read_file("vorntal2.dat"), "old bytes");
    if (c.want.empty()) {
      EXPECT_FALSE(std::filesystem::exists(win.dir + "/vorntal2.dat.save"));
    } else {
      EXPECT_EQ(win.read_file("vorntal2.dat.save"), c.want);
    }
    // No temporary file of the save left (wine keeps its own folders here).
    for (const auto& e : std::filesystem::directory_iterator(win.dir))
      EXPECT_NE(e.path().filename().string().rfind(".vorntal2.dat.", 0), 0u) << e.path() << " left behind";
  }
}

TEST_F(UnderWine, CtrlCEndsWith255) {
  Session win;
  start_wine(win);
  keys(win, "x");
  win.t.send("\x03");
  EXPECT_EQ(win.t.wait_exit(kStepMs), 255) << win.t.screen_dump();
  EXPECT_NE(win.find_row("^C"), 0) << win.t.screen_dump();
  EXPECT_FALSE(std::filesystem::exists(win.dir + "/vorntal2.dat"));
}

// The editor's beeps go through Beep, which wine turns into the terminal's
// bell; the pause is kept.
TEST_F(UnderWine, EdgeBeepKeepsItsPause) {
  Session win;
  start_wine(win);
  const auto t0 = std::chrono::steady_clock::now();
  key(win, VTERM_KEY_LEFT);  // at the left edge: the 100 ms beep
  win.t.send("z");
  ASSERT_TRUE(win.t.wait_for([&] { return win.row(1).rfind("z", 0) == 0; }, kStepMs)) << win.t.screen_dump();
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
  EXPECT_GE(spent.count(), 100);
  EXPECT_EQ(win.t.bells(), 1);  // wine's Beep rings the terminal's bell
}

}  // namespace
