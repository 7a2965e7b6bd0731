/*
 * Loads and saves vorntal2.dat, an 80-byte header followed by text that fills the window in rows
 * of 40. Loading is tried at three levels: the F5 key through the editing loop, load_message
 * called directly, and read_message_file, which only fills a line table. Saving calls
 * write_message_file and then looks at the bytes, mode and owner of the file it left. The file
 * name is relative, so the fixture's temporary directory has to be the current one; start() gives
 * a fresh editor where one test goes through several loads.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "editor_fixture.h"
#include "fault_ops.h"
#include "tests/common/temp_dir.h"
#include "tests/common/data_file.h"
#include "tests/common/round_trip.h"

namespace {

// An 80-byte header and the text, as the data file holds them.
std::string file_bytes(const std::string& signature, const std::string& exec, int length, const std::string& text) {
  // The length is taken as given and not from the text, so that a test can make the two disagree,
  // as with 500 and the five bytes of "hello".
  return header(signature, exec, length) + text;
}

class MessageFile : public Editor {
 protected:
  ScopedTempDir dir;

  // The one-line message "hi", without signature or program name.
  static auto write_hi() {
    // The table is used from index 1, as the window's rows are; the last argument of the writer is
    // the number of lines to save.
    mm::LineTable lines{};
    lines[1].assign("hi");
    return mm::write_message_file(textutil::make_str(""), textutil::make_str(""), lines, 1);
  }

  void fill_window(char c) {
    // A load must overwrite this filling, with blanks where the text has ended, so a cell that
    // still shows c afterwards was not written.
    for (int y = 1; y <= 20; ++y) put_row(y, std::string(40, c));
  }
  void load() {
    fake::ext(fake::F5);
    run();
  }
  static int low_beeps() { return beeps(250); }
};

TEST_F(MessageFile, LoadsEveryRowButTheLastCell) {
  std::string text;
  // 26 does not divide 40, so neighbouring rows differ: row 2 starts with 'O' (40 % 26 = 14), and
  // a row loaded into the wrong place shows.
  for (int i = 0; i < 800; ++i) text.push_back(static_cast<char>('A' + i % 26));
  dir.write("vorntal2.dat", file_bytes("sig", "PROG", 800, text));
  fill_window('.');
  go(7, 5);
  load();
  for (int y = 1; y <= 19; ++y) EXPECT_EQ(row(y), text.substr(static_cast<size_t>((y - 1) * 40), 40) + "|");
  // The text has 800 bytes for 800 cells, yet byte 800 is not shown: column 40 of row 20 keeps its
  // '.'.
  EXPECT_EQ(row(20), text.substr(760, 39) + ".|");
  EXPECT_EQ(pos(), (std::pair{7, 5}));  // the editing position is kept
  EXPECT_EQ(con::cell_attr(20, 3), 28);
}

TEST_F(MessageFile, ShortTextIsFollowedByBlanks) {
  // 85 is two full rows and five characters of a third.
  dir.write("vorntal2.dat", file_bytes("", "", 85, std::string(80, 'x') + "12345"));
  fill_window('.');
  load();
  EXPECT_EQ(row(1), pad(std::string(40, 'x')));
  EXPECT_EQ(row(2), pad(std::string(40, 'x')));
  EXPECT_EQ(row(3), pad("12345"));
  for (int y = 4; y <= 19; ++y) EXPECT_EQ(row(y), pad(""));
  EXPECT_EQ(row(20), std::string(39, ' ') + ".|");
  EXPECT_EQ(low_beeps(), 0);
}

// A file shorter than the 80-byte header is refused. With a whole header the load goes ahead
// whatever the length says: a negative length gives no text, one beyond the data ends where the
// data ends, and text beyond the window's cells is left out.
TEST_F(MessageFile, HostileFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    bool beep;              // refused with the low beep, window unchanged
    std::string row1, row3;  // otherwise
  } cases[] = {
      {"empty file", "", true, "", ""},
      {"79 bytes", std::string(79, '\0'), true, "", ""},
      {"length -1", file_bytes("", "", -1, "abc"), false, "", ""},
      {"length -32768", file_bytes("", "", -32768, "abc"), false, "", ""},
      {"length 0, 80 bytes", file_bytes("", "", 0, ""), false, "", ""},
      {"length beyond the data", file_bytes("", "", 500, "hello"), false, "hello", ""},
      {"length 32767", file_bytes("", "", 32767, std::string(2000, 'z')), false, std::string(40, 'z'),
       std::string(40, 'z')},
      {"control codes", file_bytes("", "", 4, std::string("\x07\x0a\x0d\xff", 4)), false,
       std::string("\x07\x0a\x0d\xff", 4), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two refused cases follow each other and each expects exactly one beep, so the count has to
    // begin anew here.
    start();
    dir.write("vorntal2.dat", c.bytes);
    fill_window('.');
    load();
    EXPECT_EQ(low_beeps(), c.beep ? 1 : 0);
    if (c.beep) {
      EXPECT_EQ(row(1), pad(std::string(40, '.')));
      continue;
    }
    EXPECT_EQ(row(1), pad(c.row1));
    // For the short texts this shows that rows after the text are blanked, not left with their
    // dots.
    EXPECT_EQ(row(3), pad(c.row3));
    EXPECT_EQ(mm::win_char(40, 20), '.');
    for (int y = 1; y <= 20; ++y) EXPECT_EQ(mm::overflow_char(y), ' ');  // overflow untouched
  }
}

// Every code shows as its glyph in its own cell, as after ESC: the control
// codes 7, 8, 10 and 13 neither ring nor move anything.
TEST_F(MessageFile, EveryCodeLandsInItsOwnCell) {
  std::string text;
  // The codes run through 0 to 255 three times and then to 31, so each control code meets several
  // columns: 7 lands at (8, 1) and, as byte 263, at (24, 7).
  for (int i = 0; i < 800; ++i) text.push_back(static_cast<char>(i % 256));
  dir.write("vorntal2.dat", file_bytes("", "", 800, text));
  fill_window('.');
  go(3, 4);
  load();
  for (int y = 1; y <= 20; ++y) {
    for (int x = 1; x <= 40; ++x) {
      const int i = (y - 1) * 40 + x - 1;
      const uint8_t want = y == 20 && x == 40 ? '.' : static_cast<uint8_t>(i % 256);
      ASSERT_EQ(mm::win_char(x, y), want) << x << "," << y;
      ASSERT_EQ(con::cell_attr(x + 19, y + 2), 28) << x << "," << y;
    }
  }
  for (int y = 1; y <= 20; ++y) EXPECT_EQ(mm::overflow_char(y), ' ');  // overflow untouched
  EXPECT_TRUE(fake::rec().events.empty());  // no bell, no beep
  EXPECT_EQ(pos(), (std::pair{3, 4}));
}

TEST_F(MessageFile, LoadLeavesTheCursorInTheLastCell) {
  dir.write("vorntal2.dat", file_bytes("", "", 3, std::string("\x0d\x0a\x08", 3)));
  mm::g.edit_x = 5;
  mm::g.edit_y = 6;
  con::move_cursor(5, 6);
  // Called without the editing loop, so that the console cursor can be seen where the load leaves
  // it; the editing position must still be the old one.
  mm::load_message();
  EXPECT_EQ(con::cursor_column(), 40);
  EXPECT_EQ(con::cursor_row(), 20);
  EXPECT_EQ(row(1), pad(std::string("\x0d\x0a\x08", 3)));
  EXPECT_EQ(pos(), (std::pair{5, 6}));
}

// The reader says what happened and leaves the table alone on failure;
// beeping and drawing are the editor's.
TEST_F(MessageFile, ReaderReturnsWhatHappened) {
  // bytes only tells whether there is a file; its content is size zero bytes, whatever the string
  // says.
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no file
    int size;
    mm::LoadResult::Outcome want;
    mode_t mode;
  } cases[] = {
      {"missing", nullptr, 0, mm::LoadResult::kCannotOpen, 0644},
      {"read-only", "x", 1, mm::LoadResult::kCannotOpen, 0444},
      {"79 bytes", "", 79, mm::LoadResult::kNoHeader, 0644},
      {"header only", "", 80, mm::LoadResult::kLoaded, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    ::unlink("vorntal2.dat");
    if (c.bytes) {
      dir.write("vorntal2.dat", std::string(static_cast<size_t>(c.size), '\0'));
      ::chmod("vorntal2.dat", c.mode);
    }
    mm::LineTable lines{};
    lines[1].assign("keep");
    const mm::LoadResult r = mm::read_message_file(lines);
    EXPECT_EQ(r.outcome, c.want);
    EXPECT_EQ(r.ok(), c.want == mm::LoadResult::kLoaded);
    // The two sides must differ: a failed read keeps "keep", while a successful one replaces it
    // even when the file has a header and no text.
    EXPECT_EQ(lines[1] == std::string_view("keep"), !r.ok());
    if (c.want == mm::LoadResult::kCannotOpen) {
      EXPECT_NE(r.error, 0);
    }
    // No sound and no frame, on success or failure: the caller can decide what the user notices.
    EXPECT_TRUE(fake::rec().events.empty());
    EXPECT_EQ(fake::rec().frames, 0);
  }
}

TEST_F(MessageFile, MissingOrReadOnlyFileGivesTheLowBeep) {
  fill_window('.');
  load();
  EXPECT_EQ(low_beeps(), 1);
  EXPECT_EQ(fake::rec().events, (std::vector<std::string>{"tone 250", "wait 55", "tone 0"}));
  EXPECT_EQ(row(1), pad(std::string(40, '.')));

  start();
  // The content is well formed and may be read, so only the missing write permission can make this
  // load fail.
  dir.write("vorntal2.dat", file_bytes("", "", 3, "abc"));
  ::chmod("vorntal2.dat", 0444);
  fill_window('.');
  load();
  EXPECT_EQ(low_beeps(), 1);
  EXPECT_EQ(row(1), pad(std::string(40, '.')));
}

TEST_F(MessageFile, WriterLaysOutTheFieldsByteForByte) {
  mm::LineTable lines{};
  // All 20 lines are filled but only 3 are saved, so letters from 'd' on in the file would mean
  // that the count was ignored.
  for (int k = 1; k <= 20; ++k) lines[k].assign(std::string(40, static_cast<char>('a' + k - 1)));
  lines[3].assign("cc");
  const auto r = mm::write_message_file(textutil::make_str(std::string(40, 'S')), textutil::make_str("EXEC.EXE"),
                                        lines, 3);
  ASSERT_TRUE(r.ok());
  // Lines before the last take 40 bytes each and the last only its own length: 40 + 40 + 2 = 82.
  EXPECT_EQ(dir.read("vorntal2.dat"),
            file_bytes(std::string(40, 'S'), "EXEC.EXE", 82, std::string(40, 'a') + std::string(40, 'b') + "cc"));
  EXPECT_EQ(dir.others("vorntal2.dat"), 0);  // no temporary file left
}

TEST_F(MessageFile, WriterReplacesTheOldFileAndKeepsItsPermissions) {
  dir.write("vorntal2.dat", "old content");
  ::chmod("vorntal2.dat", 0640);
  ASSERT_TRUE(write_hi().ok());
  EXPECT_EQ(dir.read("vorntal2.dat"), file_bytes("", "", 2, "hi"));
  struct stat st{};
  ::stat("vorntal2.dat", &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The new file takes the old one's owner, group and permission bits, but
// never its set-id bits.
TEST_F(MessageFile, WriterKeepsTheOwnerOfTheOldFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  dir.write("vorntal2.dat", "old content");
  ASSERT_EQ(::chown("vorntal2.dat", 65534, 65534), 0);
  // The mode is set after the owner because chown may clear set-id bits; the other way round the
  // file might have none left to lose.
  ASSERT_EQ(::chmod("vorntal2.dat", 04764), 0);
  ASSERT_TRUE(write_hi().ok());
  EXPECT_EQ(dir.read("vorntal2.dat"), file_bytes("", "", 2, "hi"));
  struct stat st{};
  ::stat("vorntal2.dat", &st);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0764u);
}

// The mode of the new file: the old one's permission bits when it is a
// regular file, without set-id or sticky bits; 0666 less the umask when
// there was none.
TEST_F(MessageFile, WriterTakesOnlyTheBitsOfAnOldRegularFile) {
  TempDir elsewhere;
  struct Case {
    const char* name;
    std::function<void()> make;  // what stands at vorntal2.dat
    // The umask counts only where no file stood: 0666 less 077 is 0600, while the old file's 0640
    // stays 0640 under the same mask.
    mode_t umask;
    mode_t want;
  } cases[] = {
      {"no file", [] {}, 022, 0644},
      {"no file, umask 077", [] {}, 077, 0600},
      {"setuid program", [&] { dir.write("vorntal2.dat", "x"); ::chmod("vorntal2.dat", 04755); }, 022, 0755},
      {"setgid and sticky", [&] { dir.write("vorntal2.dat", "x"); ::chmod("vorntal2.dat", 03770); }, 022, 0770},
      {"group file", [&] { dir.write("vorntal2.dat", "x"); ::chmod("vorntal2.dat", 0640); }, 077, 0640},
      {"world-writable file, umask ignored", [&] { dir.write("vorntal2.dat", "x"); ::chmod("vorntal2.dat", 0666); },
       077, 0666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("vorntal2.dat");
    c.make();
    // The mask belongs to the whole process, so it is put back before the first check that could
    // leave the test early.
    const mode_t old_mask = ::umask(c.umask);
    const auto r = write_hi();
    ::umask(old_mask);
    ASSERT_TRUE(r.ok()) << std::strerror(r.error);
    struct stat st{};
    // lstat does not follow links, so the regular file must stand at the name itself.
    ASSERT_EQ(::lstat("vorntal2.dat", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, c.want);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(dir.read("vorntal2.dat"), file_bytes("", "", 2, "hi"));
  }
}

// Write permission on the directory would be enough to put a new file in the old one's place, so
// the old file's own mode has to count. The refusal must come before its content is touched and
// leave no other file behind.
TEST_F(MessageFile, WriterRefusesAReadOnlyFileAndLeavesItWhole) {
  dir.write("vorntal2.dat", "old content");
  ::chmod("vorntal2.dat", 0444);
  EXPECT_EQ(write_hi().error, EACCES);
  EXPECT_EQ(dir.read("vorntal2.dat"), "old content");
  EXPECT_EQ(dir.others("vorntal2.dat"), 0);
}

// Directory permissions do not bind root: the save runs as a plain user.
TEST_F(MessageFile, WriterReportsADirectoryItCannotWriteIn) {
  ::chmod(".", 0555);
  mm::LineTable lines{};
  lines[1].assign("hi");
  // Mode 0555 lets the directory be read and entered, but nothing can be created in it. Only the
  // error number is handed back from the call.
  const int error = faults::as_plain_user([&] {
    return mm::write_message_file(textutil::make_str(""), textutil::make_str(""), lines, 1).error;
  });
  ::chmod(".", 0755);
  EXPECT_EQ(error, EACCES);
  EXPECT_FALSE(std::filesystem::exists("vorntal2.dat"));
}

TEST_F(MessageFile, SaveThenLoadRoundTrip) {
  ASSERT_TRUE(round_trip::save().ok());
  load();
  // The loop goes one row past kKeptLines, so the row after the kept ones is compared too.
  for (int y = 1; y <= round_trip::kKeptLines + 1; ++y) EXPECT_EQ(row(y), pad(round_trip::text(y))) << "row " << y;
}

}  // namespace
