/*
 * Checks the save dialogue end to end: rows are put into the editor window, F10 ends the editing
 * loop, queued keys answer the three questions, and the tests then compare the screen, the
 * returned status and the bytes of vorntal2.dat. The helper save() carries each test through that
 * sequence, so the rows must be in place before it is called. Tests that loop over cases call
 * start() before filling the window again, and remove the old file where its absence or fresh
 * content matters.
 */
#include <sys/stat.h>

#include <string>

#include "editor_fixture.h"
#include "tests/common/temp_dir.h"
#include "tests/common/data_file.h"

namespace {

class SaveDialogue : public Editor {
 protected:
  // exists() and the dialogue name the file without a folder, so the tests rely on this being the
  // current folder while they run.
  ScopedTempDir dir;

  // Leaves the editor with F10 as a user would, then answers.
  int save(const std::string& answers) {
    // F10 must be queued before the loop runs, and the answers only after it returns, or the
    // editor would take them as its own keys.
    fake::ext(fake::F10);
    mm::editing_loop();
    fake::type(answers);
    const int status = mm::save_dialogue();
    // With the next check this makes the answers fit exactly: one key too many or too few fails
    // the test. A break leaves by exception and skips both.
    EXPECT_TRUE(fake::rec().keys.empty()) << "answers left unread";
    EXPECT_FALSE(fake::rec().exhausted);
    return status;
  }
  std::string file() const { return dir.read("vorntal2.dat"); }
  static bool exists() { return ::access("vorntal2.dat", F_OK) == 0; }
  static std::string screen_text() {
    std::string all;
    // Blank rows still give a newline, so a search text with "\n" in it can pin down which rows
    // follow each other.
    for (int r = 1; r <= 25; ++r) all += screen_line(r) + "\n";
    return all;
  }
  // The last non-empty screen row.
  static std::string last_line() {
    for (int r = 25; r >= 1; --r)
      if (!screen_line(r).empty()) return screen_line(r);
    return "";
  }
};

TEST_F(SaveDialogue, ListsTheWindowAndAsksOnRow23) {
  put_row(1, "Hello");
  put_row(20, std::string(40, '#'));
  mm::set_overflow_char(1, '!');  // the overflow cell is not part of the message
  EXPECT_EQ(save("0\r"), 0);
  // Row numbers take two columns and a blank, so message column 10 falls under the first plus, at
  // screen column 13.
  EXPECT_EQ(screen_line(1), "  |---------+---------+---------+---------+|");
  EXPECT_EQ(screen_line(2), " 1 Hello");
  EXPECT_EQ(screen_line(3), " 2");
  EXPECT_EQ(screen_line(11), "10");
  EXPECT_EQ(screen_line(21), "20 " + std::string(40, '#'));
  EXPECT_EQ(screen_line(22), "");
  EXPECT_EQ(screen_line(23), "Number of lines to write: 0");
  EXPECT_EQ(screen_line(24), "Not writing anything.");
  EXPECT_EQ(con::cell_attr(1, 1), 7);
  EXPECT_EQ(con::cell_attr(30, 10), 7);  // the window's colours are gone
  EXPECT_FALSE(exists());
}

TEST_F(SaveDialogue, ListingColoursFollowTheStartForeground) {
  start(0x9E);
  save("0\r");
  // Only the foreground half of the attribute is kept: 0x9E & 0x0F is 0x0E.
  EXPECT_EQ(con::cell_attr(1, 1), 0x0E);
  EXPECT_EQ(con::cell_attr(80, 25), 0x0E);
}

// The answers end at Enter, or at LF (alacritty's keypad Enter, Ctrl+J),
// which leaves the same screen and file.
TEST_F(SaveDialogue, WritesTheKeptLinesAndReports) {
  const struct {
    const char* name;
    const char* end[3];  // after each answer
  } cases[] = {
      {"Enter", {"\r", "\r", "\r"}},
      {"LF", {"\n", "\n", "\n"}},
      {"both", {"\n", "\r", "\n"}},
  };
  // Holds the first case's screen, which the later cases must match.
  std::string enter_screen;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    std::remove("vorntal2.dat");
    put_row(1, "first line");
    put_row(2, std::string(40, 'x'));
    put_row(3, "third  ");
    put_row(4, "not kept");
    EXPECT_EQ(save(std::string("3") + c.end[0] + "My signature" + c.end[1] + "  exectest.exe  " + c.end[2]), 0);
    // Every kept line but the last is padded to 40 and the last loses its trailing blanks: 40 + 40
    // + 5 = 85 characters, and 165 bytes with the 80-byte header.
    EXPECT_EQ(file(), header("My signature", "EXECTEST.EXE", 85) + "first line" + std::string(30, ' ') +
                          std::string(40, 'x') + "third");
    EXPECT_EQ(last_line(), "Wrote 165 bytes (85 chars) to VORNtal2.Dat");
    EXPECT_EQ(dir.others("vorntal2.dat"), 0);
    if (enter_screen.empty()) enter_screen = screen_text();
    EXPECT_EQ(screen_text(), enter_screen);
  }
}

TEST_F(SaveDialogue, LengthEdgeCases) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::string answer;
    // Expected text length: 40 for each line before the last, plus the last without trailing
    // blanks. Codes 0 and 255 are not blanks, so they count.
    int n;
  } cases[] = {
      {"one blank line", {}, "1", 0},
      {"last line blank", {"a", "b", ""}, "3", 80},
      {"last ends in code 0", {std::string("ab\0", 3)}, "1", 3},
      {"last ends in 255 then blanks", {"ab\xff  "}, "1", 3},
      {"all twenty full", std::vector<std::string>(20, std::string(40, 'q')), "20", 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    for (size_t i = 0; i < c.rows.size(); ++i) put_row(static_cast<int>(i) + 1, c.rows[i]);
    EXPECT_EQ(save(c.answer + "\r\r\r"), 0);
    EXPECT_EQ(file().size(), static_cast<size_t>(80 + c.n));
    // The header's last two bytes hold the length, low byte first: 800 is 0x20, 0x03. The casts
    // stop a byte above 127 from turning negative.
    EXPECT_EQ(static_cast<uint8_t>(file()[78]) | (static_cast<uint8_t>(file()[79]) << 8), c.n);
    EXPECT_EQ(last_line(), "Wrote " + std::to_string(80 + c.n) + " bytes (" + std::to_string(c.n) +
                               " chars) to VORNtal2.Dat");
  }
}

TEST_F(SaveDialogue, LineCountAnswers) {
  struct Case {
    std::string typed;
    // A number followed by a blank counts, one followed by a letter does not, and $ marks hex, so
    // $14 is 20. Large values must not wrap at 16 bits: 65537 gives 20 lines, not 1. $FFFFFFFF
    // gives none, as -1 would.
    int kept;  // 0: nothing written
    bool truncated;
  } cases[] = {
      {"21", 20, true},     {"20", 20, false},    {"0", 0, false},   {"-3", 0, false},  {"$14", 20, false},
      {"+3", 3, false},     {"5 abc", 5, false},  {"5x", 0, false},  {"x", 0, false},   {"65537", 20, true},
      {"-65537", 0, false}, {"32768", 20, true},  {"$10000", 20, true}, {"$FFFFFFFF", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    start();
    for (int y = 1; y <= 20; ++y) put_row(y, std::string(40, 'm'));
    std::remove("vorntal2.dat");
    // A count of zero ends the dialogue at once, so the Enters for signature and name would be
    // left unread.
    EXPECT_EQ(save(c.typed + "\r" + (c.kept ? "\r\r" : "")), 0);
    if (c.kept == 0) {
      EXPECT_EQ(last_line(), "Not writing anything.");
      EXPECT_FALSE(exists());
      continue;
    }
    EXPECT_EQ(screen_text().find("Truncating to 20 lines.") != std::string::npos, c.truncated);
    // Full rows make the size reveal the count: +3 gives 80 + 120 = 200 bytes.
    EXPECT_EQ(file().size(), static_cast<size_t>(80 + 40 * c.kept));
  }
}

TEST_F(SaveDialogue, EmptyAnswersAtTheFirstQuestionWaitOnTheNextRow) {
  EXPECT_EQ(save("\r   \r2\r\r\r"), 0);
  // No new prompt: the empty answer moved the cursor down a row, where the
  // blanks were typed; Enter after them moved it once more.
  EXPECT_NE(screen_text().find("Number of lines to write:\n\n2\nSignature string:\nFilename to exec:\n"),
            std::string::npos) << screen_text();
  EXPECT_EQ(file().size(), 80u + 40u);
}

TEST_F(SaveDialogue, SignatureAndNameLimits) {
  struct Case {
    std::string sig, name;
    // The signature keeps its blanks and case. The name is cut to 38 first, then trimmed and
    // upper-cased, so 6 blanks and 33 letters leave 32, and 38 blanks before an x leave nothing.
    // Code 0xE9 is not upper-cased.
    std::string want_sig, want_name;
    bool sig_msg, name_msg;
  } cases[] = {
      {std::string(40, 's'), std::string(38, 'n'), std::string(40, 's'), std::string(38, 'N'), false, false},
      {std::string(40, 's') + "T", "a", std::string(40, 's'), "A", true, false},
      {"  keep Case  ", std::string(38, ' ') + "x", "  keep Case  ", "", false, true},
      {"", "  run me  ", "", "RUN ME", false, false},
      {"", std::string(38, 'b') + " ", "", std::string(38, 'B'), false, true},
      {"", "      " + std::string(33, 'c'), "", std::string(32, 'C'), false, true},
      {"\x82\xff", "\xe9z", "\x82\xff", "\xe9Z", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig + "/" + c.name);
    start();
    EXPECT_EQ(save("1\r" + c.sig + "\r" + c.name + "\r"), 0);
    EXPECT_EQ(file(), header(c.want_sig, c.want_name, 0));
    const std::string all = screen_text();
    EXPECT_EQ(all.find("Signature is too long - truncated to 40 chars!") != std::string::npos, c.sig_msg);
    EXPECT_EQ(all.find("Filename is too long - will be truncated to 38 chars!") != std::string::npos, c.name_msg);
  }
}

TEST_F(SaveDialogue, CtrlZEndsAllInput) {
  EXPECT_EQ(save("\x1a"), 0);
  EXPECT_EQ(screen_line(23), "Number of lines to write: Not writing anything.");
  EXPECT_FALSE(exists());

  start();
  put_row(1, "text");
  EXPECT_EQ(save("1\rsig\x1a"), 0);  // the name is empty at once
  EXPECT_EQ(file(), header("sig", "", 4) + "text");
  EXPECT_NE(screen_text().find("Number of lines to write: 1\nSignature string: sigFilename to exec:\nWrote 84"),
            std::string::npos) << screen_text();
}

TEST_F(SaveDialogue, ControlCodesReachTheFileUnchanged) {
  // The literal is split because \x0d would otherwise take the b as another hex digit.
  put_row(1, std::string("a\x07\x08\x0a\x0d" "b", 6));
  EXPECT_EQ(save("1\r\r\r"), 0);
  EXPECT_EQ(file(), header("", "", 6) + std::string("a\x07\x08\x0a\x0d" "b", 6));
}

TEST_F(SaveDialogue, ReadOnlyFileGivesTheErrorLineAndStatus1) {
  // Cleared so that the note checked below can only come from this save.
  con::set_exit_note(nullptr);
  dir.write("vorntal2.dat", "old bytes");
  ::chmod("vorntal2.dat", 0444);
  put_row(1, "new");
  // Replacing a file by rename needs write permission on the folder only, so the file's own
  // read-only mode has to be respected separately.
  EXPECT_EQ(save("1\r\r\r"), 1);
  EXPECT_EQ(last_line(), "Could not write vorntal2.dat: Permission denied");
  EXPECT_EQ(file(), "old bytes");
  // The message with its answers is not lost: kept as a hang-up keeps it.
  EXPECT_EQ(dir.read("vorntal2.dat.save"), header("", "", 3) + "new");
  EXPECT_STREQ(con::exit_note(), "The message was kept in vorntal2.dat.save");
  EXPECT_EQ(dir.others("vorntal2.dat"), 1);
}

TEST_F(SaveDialogue, CtrlCDuringAnAnswerLeavesTheOldFile) {
  dir.write("vorntal2.dat", "old bytes");
  try {
    save("3\rsig\x03");
    // Reached only if save() returns, since Ctrl+C must leave it by exception.
    FAIL() << "no break";
  } catch (const fake::Exit& e) {
    EXPECT_EQ(e.status, 255);
  }
  EXPECT_EQ(file(), "old bytes");
  EXPECT_EQ(screen_line(24), "Signature string: sig^C");
}

}  // namespace
