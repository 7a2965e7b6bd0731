// msgmaker.exe and exectest.exe, the Windows build, run under wine in the
// same pseudo-terminal harness as the Unix programs. Wine's console turns
// the Win32 console calls into terminal output and the terminal's bytes
// into console key events, so the screen and the keys can be checked here;
// what wine's console cannot show is printed by the tests that meet it.
//
// Session by `make test` after the Windows build: VORNTAL_WINDOWS_BIN names the
// folder with the .exe files and WINEPREFIX the wine prefix to use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/pc/cp437.h"
#include "tests/common/data_file.h"
#include "tests/common/vtharness.h"

namespace {

// Generous: wine starts a process in about a second, more on a busy machine.
constexpr int kStartMs = 60000;
constexpr int kStepMs = 20000;

std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void say(const std::string& line) { std::printf("[wine] %s\n", line.c_str()); }

// Wine's console draws the attribute it started with (7, light grey on
// black) in the terminal's default colours; the Unix build names them.
int shown_fg(const vt::Cell& c) { return c.fg < 0 ? 7 : c.fg; }
int shown_bg(const vt::Cell& c) { return c.bg < 0 ? 0 : c.bg; }

// One program in its own terminal and directory.
struct Session {
  vt::Term t;
  std::string dir;

  explicit Session(int rows = 25, int cols = 80) : t(rows, cols) {
    char tmpl[] = "/tmp/msgmaker-wine-XXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  ~Session() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string read_file(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  int find_row(std::string_view text) const {
    for (int r = t.rows(); r >= 1; --r)
      if (t.row_text(r).find(text) != std::string::npos) return r;
    return 0;
  }
  bool wait_screen(std::string_view text, int max_ms = kStepMs) {
    return t.wait_for([&] { return find_row(text) != 0; }, max_ms);
  }
  // Window row y, 40 columns and a bar.
  std::string row(int y) const {
    std::string s;
    for (int x = 1; x <= 40; ++x) s += vt::utf8(t.cell(x + 19, y + 2).ch);
    return s + "|";
  }
};

class UnderWine : public ::testing::Test {
 protected:
  static std::string bin_dir, prefix;

  static void SetUpTestSuite() {
    bin_dir = env_or_empty("VORNTAL_WINDOWS_BIN");
    prefix = env_or_empty("WINEPREFIX");
    // One wine server for the whole run, started outside any test's
    // terminal, so that no program waits for it to come up.
    if (!prefix.empty()) (void)!std::system("WINEDEBUG=-all wineserver -p 60");
  }
  static void TearDownTestSuite() {
    if (!prefix.empty()) (void)!std::system("wineserver -k");
    // What these tests cannot see through wine's console, for a test on
    // Windows itself to look at.
    say("not shown by wine's console, so not checked here:");
    say("- the terminal hanging up: SIGHUP ends wine itself, before its console sends any event (with SIGHUP ignored, wine's console stays on the dead terminal), so the console going away is sent as an event here;");
    say("- resize events: wine's console does not pass on a change of the terminal's size, so the notice is seen only at start;");
    say("- the classic console's window grown to 80x25: under wine the console has no window of its own;");
    say("- the modes, cursor shape and colours given back at exit (wine's console restores the terminal itself);");
    say("- Ctrl+Break (a terminal has no such key), and Ctrl+C as a key: wine turns byte 3 into a control event, Windows with processed input off into a key;");
    say("- key events of a real keyboard: wine makes them from the terminal's bytes (AltGr, Alt+keypad entries, other layouts' scan codes unseen);");
    say("- ESC and a key in one burst: wine's console merges them into Alt and the key, which the Windows build takes as that chord, so the tests type them apart;");
    say("- exectest's wait with standard input redirected: wine's console then no longer reads the terminal's keys;");
    say("- sound: wine's Beep rings the terminal's bell, so a tone's pitch goes unheard;");
    say("- colour 7 on 0 as SGR 37/40: wine draws the console's start attribute in the terminal's default colours.");
  }
  void SetUp() override {
    ASSERT_FALSE(bin_dir.empty()) << "VORNTAL_WINDOWS_BIN must name the folder of the Windows build's programs";
    ASSERT_FALSE(prefix.empty()) << "WINEPREFIX must name the wine prefix";
    ASSERT_TRUE(std::filesystem::exists(bin_dir + "/msgmaker.exe")) << bin_dir;
  }

  static std::vector<std::string> wine_env() { return {"WINEPREFIX=" + prefix, "WINEDEBUG=-all"}; }

  // msgmaker.exe under wine, up to its first complete screen.
  static void start_wine(Session& r) {
    ASSERT_TRUE(r.t.spawn({"wine", bin_dir + "/msgmaker.exe"}, r.dir, wine_env()));
    ASSERT_TRUE(r.t.wait_for([&] { return r.t.cursor() == std::pair{20, 3} && r.t.row_text(19).find("240") != std::string::npos; },
                             kStartMs))
        << r.t.screen_dump();
    r.t.settle(200, kStepMs);
  }
  // The Unix build, as the reference for the same keys.
  static void start_unix(Session& r) {
    ASSERT_TRUE(r.t.spawn({MSGMAKER_BIN}, r.dir));
    ASSERT_TRUE(r.t.wait_for([&] { return r.t.cursor() == std::pair{20, 3} && r.t.row_text(19).find("240") != std::string::npos; }))
        << r.t.screen_dump();
    r.t.settle(60);
  }

  // Bytes typed, then the output let settle; wine's console forwards keys
  // and redraws with some delay of its own.
  static void keys(Session& r, std::string_view bytes) {
    r.t.send(bytes);
    r.t.settle(200, kStepMs);
  }
  static void key(Session& r, int k) {
    r.t.key(k);
    r.t.settle(200, kStepMs);
  }
  // ESC and the next key, apart as a person types them.
  static void esc_then(Session& r, std::string_view bytes) {
    r.t.send("\x1b");
    r.t.settle(500, kStepMs);
    keys(r, bytes);
  }
};

std::string UnderWine::bin_dir, UnderWine::prefix;

// The same key script for both builds: typing, a wrap, ESC then a key, the
// cursor keys, a line operation, F10 and the three answers.
void edit_session(Session& r, void (*keys)(Session&, std::string_view), void (*key)(Session&, int),
                  void (*esc_then)(Session&, std::string_view)) {
  keys(r, "Hello, Windows");
  esc_then(r, "A");   // the code of 'A' itself, put in literally
  esc_then(r, "\x01");  // Ctrl+A: code 1, the smiling face
  key(r, VTERM_KEY_ENTER);
  keys(r, std::string(40, 'w') + "x");  // wraps to the next row
  key(r, VTERM_KEY_UP);
  key(r, VTERM_KEY_HOME);
  key(r, VTERM_KEY_DEL);
  key(r, VTERM_KEY_FUNCTION(1));  // centre the row
  r.t.key(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(r.wait_screen("Number of lines to write: ")) << r.t.screen_dump();
  keys(r, "3\r");
  ASSERT_TRUE(r.wait_screen("Signature string: ")) << r.t.screen_dump();
  keys(r, "Made under wine\r");
  ASSERT_TRUE(r.wait_screen("Filename to exec: ")) << r.t.screen_dump();
  keys(r, "exectest.exe\r");
}

TEST_F(UnderWine, StartupScreenIsTheUnixOneCellForCell) {
  Session win, nix;
  start_wine(win);
  start_unix(nix);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const vt::Cell a = win.t.cell(col, row), b = nix.t.cell(col, row);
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
  win.t.key(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(win.wait_screen("Number of lines to write: ")) << win.t.screen_dump();
  keys(win, "1\r");
  ASSERT_TRUE(win.wait_screen("Signature string: ")) << win.t.screen_dump();
  keys(win, "s\r");
  ASSERT_TRUE(win.wait_screen("Filename to exec: ")) << win.t.screen_dump();
  keys(win, "x\r");
  EXPECT_EQ(win.t.wait_exit(kStepMs), 1) << win.t.screen_dump();
  EXPECT_NE(win.find_row("Could not write vorntal2.dat: Permission denied"), 0) << win.t.screen_dump();
  EXPECT_EQ(win.read_file("vorntal2.dat"), "old content");
}

// A terminal smaller than 80x24: the notice of the Unix build, wrapped to
// the width as there, until the program ends.
TEST_F(UnderWine, SmallTerminalShowsTheNotice) {
  const struct {
    int rows, cols;
    std::vector<std::string> lines;
  } cases[] = {
      {20, 70, {"Please make the terminal at least 80x24 (it is 70x20)."}},
      {24, 79, {"Please make the terminal at least 80x24 (it is 79x24)."}},
      {23, 80, {"Please make the terminal at least 80x24 (it is 80x23)."}},
      {10, 20, {"Please make the", "terminal at least", "80x24 (it is 20x10)."}},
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
        const vt::Cell a = win.t.cell(col, row), b = nix.t.cell(col, row);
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
      win.t.key(VTERM_KEY_FUNCTION(10));
      ASSERT_TRUE(win.wait_screen("Number of lines to write: ")) << win.t.screen_dump();
      keys(win, "2\r");
      ASSERT_TRUE(win.wait_screen("Signature string: ")) << win.t.screen_dump();
      keys(win, "kept\r");
      ASSERT_TRUE(win.wait_screen("Filename to exec: ")) << win.t.screen_dump();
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

TEST_F(UnderWine, ExectestWaitsForAKeyOnTheConsole) {
  Session win;
  ASSERT_TRUE(win.t.spawn({"wine", bin_dir + "/exectest.exe", "one", "two"}, win.dir, wine_env()));
  ASSERT_TRUE(win.wait_screen("Waiting for a keystroke....", kStartMs)) << win.t.screen_dump();
  win.t.settle(300, kStepMs);
  EXPECT_EQ(win.find_row("Got one!"), 0) << "did not wait";
  win.t.key(VTERM_KEY_FUNCTION(5));  // an extended key, consumed whole
  ASSERT_TRUE(win.wait_screen("Got one!")) << win.t.screen_dump();
  EXPECT_EQ(win.t.wait_exit(kStepMs), 0);
  const int at = win.find_row("Waiting for a keystroke....Got one!");
  EXPECT_NE(at, 0) << win.t.screen_dump();
  EXPECT_NE(win.find_row("Param  1: one"), 0);
  EXPECT_NE(win.find_row("End of line."), 0);
}

// Into a file the same text, the prompt and "Got one!" on one line; the
// keystroke still comes from the console.
TEST_F(UnderWine, ExectestIntoAFileStillWaitsForTheConsole) {
  Session win;
  ASSERT_TRUE(win.t.spawn({"/bin/sh", "-c", "wine \"$0\" x > report.txt", bin_dir + "/exectest.exe"}, win.dir,
                          wine_env()));
  // The first 128-byte block is written before the wait; the rest waits.
  ASSERT_TRUE(win.t.wait_for([&] { return win.read_file("report.txt").size() >= 128; }, kStartMs));
  win.t.settle(500, kStepMs);
  EXPECT_FALSE(win.t.exited()) << "did not wait";
  win.t.send("k");
  EXPECT_EQ(win.t.wait_exit(kStepMs), 0) << win.t.screen_dump();
  const std::string text = win.read_file("report.txt");
  EXPECT_NE(text.find("\r\nNumber of command line parameters = 1\r\n\tParam  1: x\r\n\r\n"
                      "Waiting for a keystroke....Got one!\r\n\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("\r\r"), std::string::npos);
}

TEST_F(UnderWine, ExectestCtrlCInTheWaitEndsWith255) {
  Session win;
  ASSERT_TRUE(win.t.spawn({"wine", bin_dir + "/exectest.exe"}, win.dir, wine_env()));
  ASSERT_TRUE(win.wait_screen("Waiting for a keystroke....", kStartMs)) << win.t.screen_dump();
  win.t.settle(300, kStepMs);
  win.t.send("\x03");
  EXPECT_EQ(win.t.wait_exit(kStepMs), 255) << win.t.screen_dump();
  EXPECT_EQ(win.find_row("Got one!"), 0);
}

}  // namespace

namespace {

// msgtool.exe show on wine's console, written through WriteConsoleW and
// console attributes, against the Unix msgtool's escape sequences.
TEST_F(UnderWine, MsgtoolShowOnTheConsoleIsTheUnixPicture) {
  Session win, nix;
  const std::string file = data_file("Gr\x81\xe1" "e", "EXECTEST.EXE", std::string("\x01 \xc9\xcd\xbb \xb0\xb1\xb2", 9));
  for (Session* s : {&win, &nix}) std::ofstream(s->dir + "/vorntal2.dat", std::ios::binary) << file;
  ASSERT_TRUE(win.t.spawn({"wine", bin_dir + "/msgtool.exe", "show"}, win.dir, wine_env()));
  ASSERT_TRUE(nix.t.spawn({MSGTOOL_BIN, "show"}, nix.dir));
  ASSERT_EQ(nix.t.wait_exit(), 0);
  ASSERT_EQ(win.t.wait_exit(kStartMs), 0) << win.t.screen_dump();
  const int top_win = win.find_row("Signature: "), top_nix = nix.find_row("Signature: ");
  ASSERT_NE(top_win, 0) << win.t.screen_dump();
  EXPECT_EQ(win.t.row_text(top_win).rfind("Signature: Grüße ", 0), 0u) << win.t.row_text(top_win);
  for (int i = 0; i < 24; ++i) {
    for (int col = 1; col <= 44; ++col) {
      const vt::Cell a = win.t.cell(col, top_win + i), b = nix.t.cell(col, top_nix + i);
      ASSERT_EQ(static_cast<uint32_t>(a.ch), static_cast<uint32_t>(b.ch)) << col << "," << i << "\n" << win.t.screen_dump();
      // The bars and the header in the console's own colours, as the
      // terminal's default ones on Unix.
      ASSERT_EQ(shown_fg(a), b.fg < 0 ? 7 : b.fg) << col << "," << i;
      ASSERT_EQ(shown_bg(a), b.bg < 0 ? 0 : b.bg) << col << "," << i;
    }
  }
}

}  // namespace
