// msgtool check: status 0 only for files F5 loads whole, as the save
// writes them; one line for each faulty file.
#include <gtest/gtest.h>

#include <string>

#include "tests/common/data_file.h"
#include "tests/common/temp_dir.h"
#include "tool_run.h"
#include "vorntal_version.h"

namespace {

// Runs msgtool's check on files built for each case and compares status, standard error and
// standard output whole, so an extra line fails as surely as a missing one. The tables hold only
// the part of a message that varies; the loops add the prefix or the closing hint. Faulty and
// missing files give status 1, wrong command lines status 2, and good files status 0 with no
// output. The file tests work in a temporary folder under relative names, while the usage table
// creates no files.
TEST(MsgtoolCheck, GoodShortOddAndLyingFiles) {
  // The blank rule looks at the row the text ends in, and a full last row is exempt unless it is
  // row 20: 40 characters ending in a blank pass, "ab " fails. For the full windows, 799 + 1 = 800
  // puts the blank at the end of row 20, which is refused, while 759 + 1 + 40 = 800 puts it at the
  // end of row 19, which passes.
  struct Case {
    const char* name;
    std::string file;  // empty: no file at all
    std::string err;   // empty: the file is good
  } cases[] = {
      {"a message", data_file("Greetings", "EXECTEST.EXE", std::string(40, 'a') + "b c"), ""},
      {"the header alone", data_file("", "", ""), ""},
      {"N odd", data_file("s", "P", std::string(85, 'x')), ""},
      {"a full window", data_file(std::string(40, 's'), std::string(38, 'P'), std::string(800, '\xdb')), ""},
      // A text that ends on a row's end was saved with one more row kept,
      // a blank one, which adds nothing: its last full row may end in blanks.
      {"a blank last row kept as 40 blanks", data_file("s", "P", std::string(40, 'x') + std::string(40, ' ')), ""},
      {"40 characters ending in a blank", data_file("s", "P", "a" + std::string(39, ' ')), ""},
      // Row 20 is always the kept row of a full window, so it was trimmed.
      {"a full window whose row 20 ends in a blank", data_file("s", "P", std::string(799, 'x') + " "),
       "the last row ends in a blank"},
      {"a full window whose row 19 ends in a blank",
       data_file("s", "P", std::string(759, 'x') + " " + std::string(40, 'x')), ""},
      {"codes 0 and 255 at the end", data_file("s", "P", std::string("ab\0\xff", 4)), ""},
      {"shorter than its header", "only a signature", "16 bytes, shorter than the 80-byte header"},
      {"empty", std::string(), ""},
      {"N negative", header("s", "P", -1), "the text length -1 is negative"},
      {"N over 800", header("s", "P", 801) + std::string(801, 'x'), "the text length 801 is over 800"},
      {"a length that lies short", header("s", "P", 85) + std::string(50, 'x'),
       "the text length is 85, but the file holds only 50 characters"},
      {"a length that lies long", header("s", "P", 3) + "abcdef", "3 bytes after the 3 characters of text"},
      {"bytes after the signature", header(std::string("sig\0x", 5), "P", 0),
       "the signature field holds bytes after the zero that ends it"},
      {"bytes after the name", header("s", std::string("P\0\0x", 4), 0),
       "the program name field holds bytes after the zero that ends it"},
      {"a lower-case name", data_file("s", "Run", "x"), "the program name has a lower-case letter"},
      {"a blank before the name", data_file("s", " RUN", "x"), "the program name has a blank at either end"},
      {"a last row ending in a blank", data_file("s", "P", "ab "), "the last row ends in a blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    dir.write("f.dat", c.file);
    std::string err = c.err;
    // An empty err marks a good file, so the case with the empty file gets its reason here; f.dat
    // does exist then, with 0 bytes, and status 1 is expected.
    if (c.file.empty()) err = "0 bytes, shorter than the 80-byte header";
    const tool::Result r = tool::run({"check", "f.dat"});
    EXPECT_EQ(r.err, err.empty() ? "" : "msgtool: f.dat: " + err + "\n");
    EXPECT_EQ(r.status, err.empty() ? 0 : 1);
    EXPECT_EQ(r.out, "");
  }
}

TEST(MsgtoolCheck, SeveralFilesOneLineForEachFaultyOne) {
  ScopedTempDir dir;
  dir.write("good.dat", data_file("s", "P", "x"));
  dir.write("short.dat", "x");
  // The missing file stands between others, so the run must go on after it, with the errors in the
  // order of the arguments. good.dat, given twice, adds no line.
  const tool::Result r = tool::run({"check", "good.dat", "short.dat", "missing.dat", "good.dat"});
  EXPECT_EQ(r.err,
            "msgtool: short.dat: 1 byte, shorter than the 80-byte header\n"
            "msgtool: missing.dat: No such file or directory\n");
  // The last file is good, so the status cannot simply be that of the last one checked.
  EXPECT_EQ(r.status, 1);
  // A lone - reads standard input, here the second argument of tool::run, and may stand beside
  // named files.
  EXPECT_EQ(tool::run({"check", "good.dat", "-"}, data_file("a", "B", "c")).status, 0);
}

// The command line as command-line tools read it: usage errors have
// status 2, help and version status 0.
TEST(MsgtoolCheck, UsageErrors) {
  // A bad value is reported under the option's long name, so -l 21 gives --lines, but an absent
  // value under the name as typed, as with -s. The --at=0,3 row lacks a signature too, so the bad
  // value must be reported ahead of the missing option.
  struct Case {
    std::vector<std::string> args;
    std::string first_line;  // of standard error
  } cases[] = {
      {{}, "msgtool: no command: show, export, import, check or textconv"},
      {{"frob"}, "msgtool: 'frob' is not a command: show, export, import, check or textconv"},
      {{"check"}, "msgtool: check needs a FILE"},
      {{"show", "a", "b"}, "msgtool: show takes one FILE at most"},
      {{"show", "--lines=3"}, "msgtool: --lines: not an option of show"},
      {{"check", "--plain", "f"}, "msgtool: --plain: not an option of check"},
      {{"import", "-p", "x"}, "msgtool: import needs --signature"},
      {{"import", "-s", "x"}, "msgtool: import needs --program"},
      {{"import", "-s"}, "msgtool: -s: needs a value"},
      {{"import", "-s", "a", "-p", "b", "-l", "21"}, "msgtool: --lines: '21' is not 1 to 20"},
      {{"import", "-s", "a", "-p", "b", "--lines=2x"}, "msgtool: --lines: '2x' is not 1 to 20"},
      {{"import", "--cp437", "--utf8"}, "msgtool: --cp437 and --utf8 exclude each other"},
      {{"import", "--crop", "--at=2,3"}, "msgtool: --crop and --at name one part each: give one"},
      {{"import", "--at=0,3"}, "msgtool: --at: '0,3' is not COL,ROW (each from 1)"},
      {{"import", "--at=2,3x"}, "msgtool: --at: '2,3x' is not COL,ROW (each from 1)"},
      {{"export", "--crop"}, "msgtool: --crop: not an option of export"},
      {{"textconv"}, "msgtool: textconv takes one FILE"},
      {{"import", "-s", "a", "-p", "b", "-o", "-"}, "msgtool: --output: '-' is not a file"},
      {{"--frob"}, "msgtool: --frob: no such option"},
      {{"show", "-x"}, "msgtool: -x: no such option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    // Files the table names, such as f, are not made here: the command line itself must be
    // refused, with status 2 and not the 1 of a missing file.
    const tool::Result r = tool::run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.first_line + "\nTry 'msgtool --help' for more information.\n");
    EXPECT_EQ(r.out, "");
  }
  const tool::Result help = tool::run({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind from position 0 can match only at the very start, so this checks that the help begins
  // with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: msgtool show", 0), 0u) << help.out;
  const tool::Result version = tool::run({"show", "--version"});
  EXPECT_EQ(version.status, 0);
  // VORNTAL_VERSION is a string literal joined at compile time, so a new version needs no edit
  // here.
  EXPECT_EQ(version.out, "msgtool (vorntal2) " VORNTAL_VERSION "\n");
}

}  // namespace
