#include <sys/stat.h>

#include <cstring>

#include "console/pc/cp437.h"
#include "tests/e2e/msgmaker_fixture.h"

namespace {

// The start-up screen as the terminal shows it, glyph for glyph and colour
// for colour, is the golden picture; its chart went out with repeats.
TEST_F(Msgmaker, StartupScreenAsTheGoldenPicture) {
  start();
  const std::string difference = startup_difference(t);
  EXPECT_TRUE(difference.empty()) << difference;
  EXPECT_GT(t.repeats(), 1);  // libvterm repeats glyphs, so the frame used that
}

TEST_F(Msgmaker, EscapeEntersAnyCode) {
  start();
  esc_then("\x1b");  // ESC ESC: code 27
  esc_then("\x07");  // the bell's code, shown as its glyph
  esc_then("\x0d");
  esc_then("\x03");  // Ctrl+C after ESC is code 3, not a break
  esc_then("~");
  esc_then("\xc3\xa9");  // é is code 130
  const int bells = t.bells();
  EXPECT_EQ(t.cell(20, 3).ch, U'←');
  EXPECT_EQ(t.cell(21, 3).ch, U'•');
  EXPECT_EQ(t.cell(22, 3).ch, U'♪');
  EXPECT_EQ(t.cell(23, 3).ch, U'♥');
  EXPECT_EQ(t.cell(24, 3).ch, U'~');
  EXPECT_EQ(t.cell(25, 3).ch, U'é');
  EXPECT_EQ(window_cursor(), (std::pair{7, 1}));
  EXPECT_EQ(t.bells(), bells);
  EXPECT_FALSE(t.exited());
}

TEST_F(Msgmaker, EscapeThenF1StoresZeroAndTypesASemicolon) {
  start();
  keys("abcd");
  esc_then("\x1bOP");
  EXPECT_EQ(row(1), pad("abcd ;"));
  EXPECT_EQ(window_cursor(), (std::pair{7, 1}));
  // ESC and F1 sent as one burst decode the same way.
  keys("\x1b\x1bOP");
  EXPECT_EQ(row(1), pad("abcd ; ;"));
}

// One path through the editing keys as terminals send them (libvterm's
// forms, DEL for Backspace, tmux's and the Linux console's ESC [ 1 ~ and
// ESC [ 4 ~, Ctrl+End with its modifier), each key's effect on the screen
// and a beep as the terminal's bell. The rules, edge by edge, are the unit
// tables' (tests/unit/editor_test.cpp, tests/unit/line_ops_test.cpp).
TEST_F(Msgmaker, EditingKeysAsTheTerminalSendsThem) {
  start();
  keys(std::string(40, 'a') + "b");
  EXPECT_EQ(row(1), std::string(40, 'a') + "|");
  EXPECT_EQ(row(2), pad("b"));
  EXPECT_EQ(t.cell(21, 4).fg, 9);  // light red on blue
  EXPECT_EQ(t.cell(21, 4).bg, 4);
  key(VTERM_KEY_FUNCTION(7));  // delete both rows again
  key(VTERM_KEY_UP);
  key(VTERM_KEY_FUNCTION(7));
  key(VTERM_KEY_HOME);
  EXPECT_EQ(row(1), pad(""));

  keys("hello\rsecond");
  EXPECT_EQ(window_cursor(), (std::pair{7, 2}));
  key(VTERM_KEY_HOME);
  EXPECT_EQ(window_cursor(), (std::pair{1, 2}));
  key(VTERM_KEY_UP);
  key(VTERM_KEY_END);
  EXPECT_EQ(window_cursor(), (std::pair{6, 1}));
  keys("\x7f\x7f");
  EXPECT_EQ(row(1), pad("hel"));
  const int bells = t.bells();
  beeping("\x1b[A");  // Up in row 1
  EXPECT_EQ(t.bells(), bells + 1);
  EXPECT_EQ(window_cursor(), (std::pair{4, 1}));
  keys("\x1b[1~");
  EXPECT_EQ(window_cursor(), (std::pair{1, 1}));
  keys("\x1b[4~");
  EXPECT_EQ(window_cursor(), (std::pair{4, 1}));

  key(VTERM_KEY_DOWN);
  key(VTERM_KEY_FUNCTION(1));  // centre "second"
  EXPECT_EQ(row(2), pad(std::string(17, ' ') + "second"));
  key(VTERM_KEY_FUNCTION(8));  // insert a blank row 2
  EXPECT_EQ(row(2), pad(""));
  EXPECT_EQ(row(3), pad(std::string(17, ' ') + "second"));
  key(VTERM_KEY_FUNCTION(7));  // and delete it again
  EXPECT_EQ(row(2), pad(std::string(17, ' ') + "second"));
  key(VTERM_KEY_UP);
  key(VTERM_KEY_HOME);
  key(VTERM_KEY_INS);
  EXPECT_EQ(row(1), pad(" hel"));
  key(VTERM_KEY_DEL);
  key(VTERM_KEY_DEL);
  EXPECT_EQ(row(1), pad("el"));
  key(VTERM_KEY_RIGHT);
  key(VTERM_KEY_END, VTERM_MOD_CTRL);  // clear to the end of the row
  EXPECT_EQ(row(1), pad("e"));
  // Column 40 pushed out shows right of the window, in the start-up colours.
  keys(std::string(38, 'x') + "Z");
  key(VTERM_KEY_UP);
  key(VTERM_KEY_HOME);
  key(VTERM_KEY_INS);
  EXPECT_EQ(t.cell(60, 3).ch, U'Z');
  EXPECT_EQ(t.cell(60, 3).fg, 7);
  EXPECT_EQ(t.cell(60, 3).bg, 0);
}

TEST_F(Msgmaker, CtrlCEndsWith255AndRestoresTheTerminal) {
  // The modes before and after, as the shell around the program sees them.
  start({"/bin/sh", "-c", "stty -g > before; " MSGMAKER_BIN "; s=$?; stty -g > after; exit $s"});
  keys("typed");
  t.send("\x03");
  EXPECT_EQ(t.wait_exit(), 255);
  EXPECT_EQ(read_file("before"), read_file("after"));
  EXPECT_FALSE(read_file("before").empty());
  EXPECT_NE(t.output().find("^C"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path("vorntal2.dat")));
}

TEST_F(Msgmaker, SavesTheMessageByteForByte) {
  start();
  keys("Hello, world!\r");
  esc_then("\x01");      // code 1
  keys("\r  padded  ");  // row 3 keeps its trailing blanks when not last
  keys("\rlast line   ");
  answer("4", "Signed by me", " exectest ");
  EXPECT_EQ(t.wait_exit(), 0);
  const std::string want = header("Signed by me", "EXECTEST", 129) + pad("Hello, world!").substr(0, 40) +
                           pad("\x01").substr(0, 40) + pad("  padded  ").substr(0, 40) + "last line";
  EXPECT_EQ(read_file("vorntal2.dat"), want);
  EXPECT_NE(find_row("Wrote 209 bytes (129 chars) to VORNtal2.Dat"), 0) << t.screen_dump();
}

TEST_F(Msgmaker, F5LoadsWhatWasSaved) {
  std::string text = std::string(40, 'L') + "second row";
  write_file("vorntal2.dat", header("", "", static_cast<int>(text.size())) + text);
  start();
  keys("garbage");
  key(VTERM_KEY_FUNCTION(5));
  EXPECT_EQ(row(1), std::string(40, 'L') + "|");
  EXPECT_EQ(row(2), pad("second row"));
  EXPECT_EQ(row(3), pad(""));
  EXPECT_EQ(window_cursor(), (std::pair{8, 1}));  // the editing position is kept
  answer("2", "", "");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(read_file("vorntal2.dat"), header("", "", 50) + text);
}

TEST_F(Msgmaker, F5WithoutAFileBeepsLow) {
  start();
  keys("x");
  const int bells = t.bells();
  t.key(VTERM_KEY_FUNCTION(5));
  beeping("");
  EXPECT_EQ(t.bells(), bells + 1);
  EXPECT_EQ(row(1), pad("x"));
}

TEST_F(Msgmaker, ReadOnlyFileGivesTheErrorLineAndStatus1) {
  write_file("vorntal2.dat", "old bytes");
  ::chmod(path("vorntal2.dat").c_str(), 0444);
  start();
  keys("new");
  answer("1", "", "");
  EXPECT_EQ(t.wait_exit(), 1);
  EXPECT_NE(find_row("Could not write vorntal2.dat: Permission denied"), 0) << t.screen_dump();
  EXPECT_EQ(find_row("Wrote "), 0);
  EXPECT_EQ(read_file("vorntal2.dat"), "old bytes");
}

TEST_F(Msgmaker, SaveBeyondTheFileSizeLimitKeepsTheOldFile) {
  write_file("vorntal2.dat", "old bytes");
  // 1 block of 512 bytes: the header fits, the full message does not.
  start({"/bin/sh", "-c", "ulimit -f 1; exec " MSGMAKER_BIN});
  for (int i = 0; i < 20; ++i) keys(std::string(40, 'f'));
  answer("20", "", "");
  EXPECT_EQ(t.wait_exit(), 1);
  EXPECT_NE(find_row("Could not write vorntal2.dat: File too large"), 0) << t.screen_dump();
  EXPECT_EQ(read_file("vorntal2.dat"), "old bytes");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary file left
}

TEST_F(Msgmaker, NotWritingAnythingEndsWith0) {
  write_file("vorntal2.dat", "old bytes");
  start();
  answer("0", "", "");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_NE(find_row("Not writing anything."), 0);
  EXPECT_EQ(read_file("vorntal2.dat"), "old bytes");
}

TEST_F(Msgmaker, ATypedCharacterCostsOneByte) {
  start();
  keys("a");  // the first one may set the colours
  const std::size_t before = t.bytes_received();
  keys("b");
  EXPECT_EQ(t.bytes_received() - before, 1u);
  EXPECT_EQ(row(1), pad("ab"));
}

// Keys that come before or among the answers to the start-up probe are
// typed into the window, on a terminal that answers and on one that never
// does (the program then waits for answers after its first screen).
TEST_F(Msgmaker, KeysTypedDuringTheStartupProbeAreKept) {
  ASSERT_TRUE(t.spawn({MSGMAKER_BIN}, dir));
  t.send("ab");
  ASSERT_TRUE(wait_screen("240")) << t.screen_dump();
  keys("c");
  EXPECT_EQ(row(1), pad("abc"));
  EXPECT_EQ(t.cell(20, 3).ch, U'a');
}

TEST_F(Msgmaker, ATerminalThatNeverAnswersGetsTheScreenAndKeys) {
  t.answer_queries(false);
  ASSERT_TRUE(t.spawn({MSGMAKER_BIN}, dir));
  ASSERT_TRUE(wait_screen("240")) << t.screen_dump();
  t.send("ab\x1b[B");  // while the program may still wait for answers
  t.settle(500);
  keys("c");
  EXPECT_EQ(row(1), pad("ab"));
  EXPECT_EQ(row(2), pad("  c"));
  EXPECT_EQ(t.cell(80, 19).ch, U'\u00A0');  // drawn in UTF-8, as assumed
  EXPECT_EQ(t.repeats(), 2);                 // the probe's own: unanswered, no repeats
}

// The start-up probe sees the cursor move by two on a terminal without
// UTF-8: the screen is drawn again with ASCII stand-ins for the glyphs.
TEST_F(Msgmaker, ATerminalWithoutUtf8GetsAsciiStandIns) {
  t.decode_utf8(false);
  start();
  for (int c = 0; c < 256; ++c) {
    ASSERT_EQ(t.cell(65 + c % 16, 4 + c / 16).ch, static_cast<char32_t>(con::cp437_ascii_standin(static_cast<uint8_t>(c))))
        << "code " << c << "\n" << t.screen_dump();
  }
  keys("ab");
  EXPECT_EQ(row(1), pad("ab"));
  EXPECT_EQ(window_cursor(), (std::pair{3, 1}));
}

TEST_F(Msgmaker, SmallTerminalShowsANoticeAndThePictureComesBack) {
  start();
  keys("before");
  t.resize(20, 60);
  t.settle(100);
  EXPECT_NE(t.row_text(1).find("at least 80x22 (it is 60x20)."), std::string::npos) << t.screen_dump();
  keys(" during");  // typed while too small: kept
  t.resize(25, 80);
  t.settle(100);
  EXPECT_EQ(row(1), pad("before during"));
  EXPECT_EQ(t.row_text(1).substr(0, 18), "VORNtal2 Msg Maker");
  EXPECT_EQ(t.cell(80, 19).ch, U'\u00A0');
  EXPECT_EQ(window_cursor(), (std::pair{14, 1}));
}


// Leaving while the notice stands: the notice stays, the last words come
// below it on lines of their own, and the shell goes on on a fresh line.
TEST(MsgmakerNotice, LastWordsBelowTheNoticeOnEveryWayOut) {
  const struct {
    const char* name;
    std::vector<std::string> keys;  // after F10 unless the first is Ctrl+C
    int status;
    std::vector<std::string> last_words;
  } cases[] = {
      {"Ctrl+C", {"\x03"}, 255, {"before^C"}},
      {"a blind save", {"1\r", "sig\r", "prog\r"}, 0, {"Wrote 86 bytes (6 chars) to VORNtal2.Dat"}},
      {"nothing kept", {"0\r"}, 0, {"Number of lines to write: 0", "Not writing anything."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::MsgmakerSession s;
    harness::Term& t = s.t;
    ASSERT_TRUE(s.start()) << t.screen_dump();
    s.keys("before");
    t.resize(20, 70);
    ASSERT_TRUE(t.wait_text(1, "(it is 70x20).")) << t.screen_dump();
    if (c.keys[0] != "\x03") s.key(VTERM_KEY_FUNCTION(10));
    for (const std::string& k : c.keys) s.keys(k);
    EXPECT_EQ(t.wait_exit(), c.status);
    EXPECT_EQ(t.row_text(1), "Please make the terminal at least 80x22 (it is 70x20)." + std::string(16, ' '));
    for (std::size_t i = 0; i < c.last_words.size(); ++i) {
      const std::string& w = c.last_words[i];
      EXPECT_EQ(t.row_text(static_cast<int>(i) + 2), w + std::string(70 - w.size(), ' ')) << t.screen_dump();
    }
    EXPECT_EQ(t.cursor(), (std::pair{1, static_cast<int>(c.last_words.size()) + 2})) << t.screen_dump();
  }
}

// The notice wraps to the width, so the sizes show on a narrow terminal.
TEST_F(Msgmaker, NarrowTerminalShowsTheWholeNotice) {
  start();
  t.resize(10, 47);
  t.settle(100);
  EXPECT_EQ(t.row_text(1), "Please make the terminal at least 80x22 (it is ") << t.screen_dump();
  EXPECT_EQ(t.row_text(2).substr(0, 7), "47x10).") << t.screen_dump();
  t.resize(24, 13);
  t.settle(100);
  std::string all;
  for (int r = 1; r <= 24; ++r) all += t.row_text(r) + "\n";
  EXPECT_NE(all.find("80x22"), std::string::npos) << all;
  EXPECT_NE(all.find("13x24)."), std::string::npos) << all;
}

// 80x22 and more show the editor whole (rows 1-22) and, in the dialogue,
// the rows that hold the cursor, each answer in view; resizing between
// them, 25 and more rows redraws at once and loses nothing.
TEST(MsgmakerRows, TwentyTwoRowsAreEnough) {
  for (int rows : {24, 23, 22}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    harness::MsgmakerSession s;
    harness::Term& t = s.t;
    ASSERT_TRUE(s.start()) << t.screen_dump();
    s.keys("before");
    t.resize(rows, 80);
    t.settle(100);
    EXPECT_EQ(t.row_text(1).substr(0, 18), "VORNtal2 Msg Maker") << t.screen_dump();
    EXPECT_EQ(s.window_row(1), "before" + std::string(34, ' ')) << t.screen_dump();
    EXPECT_EQ(t.row_text(22).substr(16, 2), "20");
    EXPECT_EQ(s.window_cursor(), (std::pair{7, 1}));
    s.keys(" at " + std::to_string(rows));
    const std::string text = "before at " + std::to_string(rows);
    EXPECT_EQ(s.window_row(1).substr(0, text.size()), text);
    t.resize(30, 90);
    t.settle(100);
    EXPECT_EQ(s.window_row(1).substr(0, text.size()), text);
    EXPECT_EQ(t.cell(80, 19).ch, U'\u00A0');
    t.resize(rows, 80);
    t.settle(100);
    EXPECT_EQ(s.window_row(1).substr(0, text.size()), text);

    // The prompts stand in screen rows 23, 24 and 25: each in view, in the
    // terminal's last row once the screen row is past it.
    const struct {
      const char* prompt;
      int screen_row;
      const char* answer;
    } prompts[] = {{"Number of lines to write: ", 23, "1"}, {"Signature string: ", 24, "sig"},
                   {"Filename to exec: ", 25, "prog"}};
    t.key(VTERM_KEY_FUNCTION(10));
    for (const auto& p : prompts) {
      SCOPED_TRACE(p.prompt);
      ASSERT_TRUE(s.wait_screen(p.prompt)) << t.screen_dump();
      const int trow = p.screen_row < rows ? p.screen_row : rows;
      EXPECT_EQ(t.row_text(trow).substr(0, std::strlen(p.prompt)), p.prompt) << t.screen_dump();
      EXPECT_EQ(t.cursor(), (std::pair{static_cast<int>(std::strlen(p.prompt)) + 1, trow}));
      if (rows == 24 && p.screen_row == 23) {
        EXPECT_EQ(t.row_text(1).substr(0, 4), "  |-");  // the ruler on top
      }
      if (rows == 24 && p.screen_row == 25) {
        EXPECT_EQ(t.row_text(1).substr(0, text.size() + 3), " 1 " + text);
      }
      s.keys(p.answer);
      EXPECT_NE(t.row_text(trow).find(p.answer), std::string::npos) << "the answer in view\n" << t.screen_dump();
      s.keys("\r");
    }
    EXPECT_EQ(t.wait_exit(5000), 0);
    EXPECT_EQ(s.read_file("vorntal2.dat").substr(80), text);
  }
}

TEST_F(Msgmaker, WithoutATerminalSaysSoAndExits1) {
  const std::string cmd = "setsid -w " MSGMAKER_BIN " </dev/null 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  std::string out;
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int status = ::pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(out, "msgmaker: needs a terminal, and there is none (cannot use /dev/tty)\n");
}

}  // namespace
