// msgtool import: UTF-8, PC bytes and ANSI art in; the error table, where
// nothing is written.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "msgtool/msgtool.h"
#include "tests/common/data_file.h"
#include "tests/common/temp_dir.h"
#include "sauce_record.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// What the error of a picture larger than the window adds.
std::string kTooLarge(int w, int h) {
  // The size is that of the whole picture, with blanks counted once a character follows them: 40
  // x's, 3 blanks and a y are 44 wide and 1 tall, and 20 empty lines before "  z" make it 3 wide
  // and 21 tall. The leading blank lets callers append this straight to the reason.
  return " (the picture is " + std::to_string(w) + " wide and " + std::to_string(h) +
         " tall: --crop takes its top left 40x20, --at COL,ROW another part)";
}

// A SAUCE record: data and file type, TInfo1 and the comment count.
std::string sauce(int data_type, int width, int file_type, int comments) {
  // The width comes second here but fourth in sauce_record, so sauce(5, 40, 1, 0) is data type 5,
  // file type 1, 40 wide, with no comments.
  return sauce_record("", data_type, file_type, width, comments);
}

// Fills a row of PC codes, one byte a cell, to the 40 cells a kept row takes in the file. The row
// must not be over 40 bytes: the subtraction is unsigned and would wrap to a huge count. UTF-8
// text would be padded too little.
std::string pad(const std::string& row) { return row + std::string(40 - row.size(), ' '); }

TEST(MsgtoolImport, AnsiArtWithSauce) {
  ScopedTempDir dir;
  const std::string art = std::string(MSGTOOL_FIXTURES) + "/box.ans";
  const tool::Result r = tool::run({"import", art, "-s", "Box", "-p", "view"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Three rows are padded to 40 and the last is left at its 12 characters, since the save trims
  // the last kept row: 3 x 40 + 12 = 132 characters of text. The program name given as view is
  // stored in capitals, and without -o the file is vorntal2.dat.
  EXPECT_EQ(dir.read("vorntal2.dat"),
            data_file("Box", "VIEW",
                      pad("\xc9" + std::string(10, '\xcd') + "\xbb") + pad("\xba Hi there \xba") +
                          pad("\xba \x01 \x03 \x04    \xba") + "\xc8" + std::string(10, '\xcd') + "\xbc"));
  EXPECT_EQ(tool::run({"export"}).out,
            "╔══════════╗\n"
            "║ Hi there ║\n"
            "║ ☺ ♥ ♦    ║\n"
            "╚══════════╝\n");
}

TEST(MsgtoolImport, Cp437Text) {
  ScopedTempDir dir;
  // DOS line ends; code 0 and 255 as bytes of their own.
  const char bytes[] = "\xc9\xcd\xbb\r\n\xba\x00\xba\xff\r\n\xc8\xcd\xbc\r\n";
  // The length is passed because the art holds a zero byte: built from the pointer alone, the
  // string would stop after 6 of the 16 bytes. The - 1 leaves out the literal's own closing zero.
  const std::string text(bytes, sizeof bytes - 1);
  dir.write("art.txt", text);
  // An empty signature is a valid answer as long as -s is given; leaving the option out is a usage
  // error.
  const tool::Result r = tool::run({"import", "--cp437", "art.txt", "-s", "", "-p", "x", "-o", "out.dat"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("out.dat"), data_file("", "X", pad("\xc9\xcd\xbb") + pad(std::string("\xba\x00\xba\xff", 4)) +
                                                         "\xc8\xcd\xbc"));
  // Export writes code 0 as ␀ and code 255 as ␣, so neither can be taken for a plain blank, not
  // even at a row's end.
  EXPECT_EQ(tool::run({"export", "out.dat"}).out, "╔═╗\n║␀║␣\n╚═╝\n");
}

// The sequences of ANSI art, each placing the cursor as ANSI.SYS does.
TEST(MsgtoolImport, AnsiCursorSequences) {
  // Rows are given without their trailing blanks. In "back", abc leaves the cursor in column 4, 2
  // back is column 2, where x replaces b, and 9 back from column 3 stops at column 1, where y
  // replaces a: yxc. In "erase", the cursor goes from column 7 back to 4, d to f are cleared and x
  // lands in column 4: abcx.
  struct Case {
    const char* name;
    std::string art;
    std::string row1, row2;
  } cases[] = {
      {"forward", "a\x1b[3Cb\x1b[Cc", "a   b c", ""},
      {"back, not past column 1", "abc\x1b[2Dx\x1b[9Dy", "yxc", ""},
      {"down and up", "a\x1b[Bb\x1b[2Ac", "a c", " b"},
      {"position (H and f)", "\x1b[2;3Hx\x1b[fy\x1b[1;5fz", "y   z", "  x"},
      {"save and restore", "ab\x1b[s\x1b[2;1Hcd\x1b[ue", "abe", "cd"},
      {"clear the screen", "abc\r\nd\x1b[2Je", "e", ""},
      {"erase to the row's end", "abcdef\x1b[3D\x1b[Kx", "abcx", ""},
      {"colours and modes dropped", "\x1b[?7h\x1b[0;1;5;31;44ma\x1b[0m\x1b[?33lb", "ab", ""},
      {"lone LF, lone CR", "ab\ncd\rx", "ab", "xd"},
      {"SAUCE without SUB", "hi" + sauce(1, 80, 1, 0), "hi", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    msgtool::Canvas canvas;
    // This hides the sauce() helper for the rest of the block; the table above has already called
    // it.
    msgtool::Sauce sauce;
    // The reader is called in this process, without running the tool. A refusal ends the test
    // here, as the canvas would then say nothing about the cursor.
    ASSERT_EQ(read_art(c.art, canvas, sauce), "");
    // All 40 cells are compared, so a character left behind to the right, by an erase for
    // instance, fails too.
    EXPECT_EQ(canvas_row(canvas, 0), pad(c.row1));
    EXPECT_EQ(canvas_row(canvas, 1), pad(c.row2));
  }
}

// Names and contents of everything under a folder.
std::map<std::string, std::string> snapshot(const std::string& root) {
  // Keyed by path in a sorted map, so two snapshots compare equal whatever order the folder is
  // listed in. A stray temporary file, changed contents or a link turned into a file makes them
  // differ; modes and owners are not recorded.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // The link test comes first because is_directory follows links: a link to a folder would
    // otherwise be recorded as "dir" and its target lost.
    std::string what = e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string() : e.is_directory() ? "dir" : "";
    if (e.is_regular_file() && !e.is_symlink()) {
      std::ifstream in(e.path(), std::ios::binary);
      what = std::string(std::istreambuf_iterator<char>(in), {});
    }
    files[e.path().string()] = what;
  }
  return files;
}

// Run as root, the tool runs as nobody, in a folder that is nobody's: so
// the folder's and the files' permissions bind it.
void give_to_nobody(const std::string& root) {
  // Any other user is bound by the permissions already, and could not give files away.
  if (::geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  // lchown changes a link itself and not the file it names. A failed ASSERT leaves only this
  // helper, which has to return void for that; the calling test goes on.
  ASSERT_EQ(::lchown(root.c_str(), kNobody, kNobody), 0);
  for (const auto& e : fs::recursive_directory_iterator(root))
    ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
}

TEST(MsgtoolImport, ErrorTableWritesNothing) {
  const std::string ok_sig = "--signature=s", ok_name = "--program=p";
  // Each row has one thing wrong, and err is the message without "msgtool: " and the line end.
  // Columns count characters, not bytes: in "☺ €" the euro sign is in column 3. The program name
  // is measured before its outer blanks are trimmed, so 38 letters and a blank are already too
  // long.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } cases[] = {
      {"a row over 40", {ok_sig, ok_name}, "ok\n" + std::string(41, 'x') + "\n",
       "standard input: line 2, column 41: the row is longer than 40 characters" + kTooLarge(41, 2)},
      {"blanks past 40, then a character", {ok_sig, ok_name}, std::string(40, 'x') + "   y",
       "standard input: line 1, column 44: the row is longer than 40 characters" + kTooLarge(44, 1)},
      {"more than 20 rows", {ok_sig, ok_name}, std::string(20, '\n') + "  z\n",
       "standard input: line 21, column 3: more than 20 rows" + kTooLarge(3, 21)},
      {"a tab", {ok_sig, ok_name}, "ab\tc", "standard input: line 1, column 3: U+0009 is none of the 256 PC glyphs"},
      {"a character without a glyph", {ok_sig, ok_name}, "\n☺ €", "standard input: line 2, column 3: U+20AC is none of the 256 PC glyphs"},
      {"not UTF-8", {ok_sig, ok_name}, "ab\xff",
       "standard input: line 1, column 3: not UTF-8 (byte 0xFF); --cp437 reads PC bytes"},
      {"a signature over 40", {"--signature=" + std::string(41, 's'), ok_name}, "hi",
       "--signature: column 41: longer than 40 characters"},
      {"a name over 38", {ok_sig, "-p", std::string(38, 'n') + " "}, "hi",
       "--program: column 39: longer than 38 characters"},
      {"a name without a glyph", {ok_sig, "-p", "a€"}, "hi", "--program: column 2: U+20AC is none of the 256 PC glyphs"},
      {"ANSI: a sequence not followed", {ok_sig, ok_name, "--ansi"}, "ab\x1b[6n",
       "standard input: line 1, column 3: ESC[6n is not supported in ANSI art"},
      {"ANSI: an escape that is no CSI", {ok_sig, ok_name, "--ansi"}, "\r\n\x1b(B",
       "standard input: line 2, column 1: ESC ( is not supported in ANSI art (only ESC [ sequences are)"},
      {"ANSI: past column 40", {ok_sig, ok_name, "--ansi"}, "\x1b[40Cx",
       "standard input: line 1, column 41: the row is longer than 40 characters" + kTooLarge(41, 1)},
      {"ANSI: not UTF-8 when told", {ok_sig, ok_name, "--ansi", "--utf8"}, "ab\xdb",
       "standard input: line 1, column 3: not UTF-8 (byte 0xDB); --cp437 reads PC bytes"},
      {"ANSI: a glyph it lacks", {ok_sig, ok_name, "--ansi"}, "\x1b[31m\xe2\x96\x84\xe2\x96\x96",
       "standard input: line 1, column 2: U+2596 is none of the 256 PC glyphs"},
      {"ANSI: SAUCE names no ANSI art", {ok_sig, ok_name, "--ansi"}, "ab\x1a" + sauce(5, 40, 1, 0),
       "standard input: line 1, column 1: SAUCE names binary text, not ANSI art (data type 5, file type 1)"},
      {"--at past the picture", {ok_sig, ok_name, "--at=3,2"}, "ab\n",
       "standard input: --at 3,2 lies outside the picture (2 wide and 1 tall)"},
      {"no such text", {ok_sig, ok_name, "missing.txt"}, "", "missing.txt: No such file or directory"},
      {"a read-only data file", {ok_sig, ok_name, "-o", "ro.dat"}, "hi", "ro.dat: Permission denied"},
      {"a link to a read-only file", {ok_sig, ok_name, "-o", "link.dat"}, "hi", "link.dat: Permission denied"},
      {"a read-only folder", {ok_sig, ok_name, "-o", "ro/vorntal2.dat"}, "hi", "ro/vorntal2.dat: Permission denied"},
      {"a link into a read-only folder", {ok_sig, ok_name, "-o", "shared.dat"}, "hi", "shared.dat: Permission denied"},
      {"a folder of that name", {ok_sig, ok_name, "-o", "sub"}, "hi", "sub: Is a directory"},
      {"no such folder", {ok_sig, ok_name, "-o", "none/vorntal2.dat"}, "hi", "none/vorntal2.dat: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A plain TempDir, with the tool sent there through run.cwd, so the paths used by the test
    // itself go through dir.path().
    TempDir dir;
    // The default output file, already there, so that a refused import that still wrote would show
    // in the snapshot.
    dir.write("vorntal2.dat", "old");
    dir.write("ro.dat", "read-only");
    ::chmod(dir.path("ro.dat").c_str(), 0444);
    fs::create_symlink("ro.dat", dir.path("link.dat"));
    fs::create_directory(dir.path("sub"));
    fs::create_directory(dir.path("ro"));
    // Has to be written before the folder loses its write permission below. The link to it lies in
    // the writable folder, so that case fails only if the tool heeds the folder the link leads to.
    dir.write("ro/shared.dat", "a shared message");
    fs::create_symlink("ro/shared.dat", dir.path("shared.dat"));
    ::chmod(dir.path("ro").c_str(), 0555);
    // Comes after every node is made, so all of them change owner, and before the snapshot, which
    // has to show the folder just as the tool finds it.
    give_to_nobody(dir.path());
    const auto before = snapshot(dir.path());
    tool::Run run;
    run.args = {"import"};
    run.args.insert(run.args.end(), c.args.begin(), c.args.end());
    run.input = c.input;
    run.cwd = dir.path();
    run.as_nobody = true;  // folder permissions do not bind root
    const tool::Result r = tool::run(run);
    EXPECT_EQ(r.err, "msgtool: " + c.err + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(snapshot(dir.path()), before);
    // The same folder takes a good import: the errors are the rows' own.
    run.args = {"import", ok_sig, ok_name};
    run.input = "good";
    ASSERT_EQ(tool::run(run).status, 0);
    // The run kept its folder and user, so the "old" contents could be replaced all along.
    EXPECT_EQ(dir.read("vorntal2.dat"), data_file("s", "P", "good"));
  }
}

// What an error table's row is not: blank rows past the 20th and blanks
// past column 40 hold nothing, and are dropped.
TEST(MsgtoolImport, BlanksOutsideTheWindowAreDropped) {
  ScopedTempDir dir;
  // Row 1 has 4 blanks past column 40, rows 2 to 21 are empty and row 22 holds 3 blanks. None of
  // this counts as too wide or too tall, and only the 40 x's are saved.
  const std::string text = std::string(40, 'x') + "    \n" + std::string(20, '\n') + "   \n";
  ASSERT_EQ(tool::run({"import", "-s", "", "-p", ""}, text).status, 0);
  EXPECT_EQ(dir.read("vorntal2.dat"), data_file("", "", std::string(40, 'x')));
}

// The save is msgmaker's: the mode of the file it replaces stays, the
// temporary file goes, a file in another folder is written there, and a
// link stays a link to the file it names, which is replaced.
TEST(MsgtoolImport, WritesThroughTheSafeSave) {
  TempDir dir;
  fs::create_directory(dir.path("other"));
  dir.write("other/msg.dat", "old");
  ::chmod(dir.path("other/msg.dat").c_str(), 0640);
  tool::Run run;
  run.args = {"import", "-s", "a", "-p", "b", "-o", "other/msg.dat"};
  run.input = "hello\n";
  run.cwd = dir.path();
  ASSERT_EQ(tool::run(run).status, 0);
  EXPECT_EQ(dir.read("other/msg.dat"), data_file("a", "B", "hello"));
  struct stat st{};
  ASSERT_EQ(::stat(dir.path("other/msg.dat").c_str(), &st), 0);
  // The mask drops the file type bits. 0640 differs from the 0644 a new file gets under the common
  // umask of 022, so a save that forgot to carry the mode over would show.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Counts the folder's entries: msg.dat alone, with no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("other")), {}), 1);
  // The top folder holds nothing but "other" at this point, hence 0; link.dat, made next, raises
  // the count to 1 at the end.
  EXPECT_EQ(dir.others("other"), 0);

  fs::create_symlink("other/msg.dat", dir.path("link.dat"));
  run.args = {"import", "-s", "a", "-p", "b", "-o", "link.dat"};
  run.input = "through the link\n";
  ASSERT_EQ(tool::run(run).status, 0);
  // A save that renamed its new file onto link.dat would leave a regular file here and the old
  // text in other/msg.dat.
  EXPECT_TRUE(fs::is_symlink(dir.path("link.dat")));
  EXPECT_EQ(dir.read("other/msg.dat"), data_file("a", "B", "through the link"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("other")), {}), 1);
  EXPECT_EQ(dir.others("other"), 1);
}

}  // namespace
