// msgtool.exe as Windows starts it: a UTF-16 command line, standard output
// a pipe (UTF-8 bytes, LF line ends, nothing translated); the messages on
// standard error as text.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "run_beside.h"

namespace {

using winrun::Outcome;

// Runs msgtool.exe (beside this program) with the parameters, in the
// current folder.
Outcome run_msgtool(const std::wstring& params) { return winrun::run_beside(L"msgtool.exe", L" " + params); }

std::string slurp(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MsgtoolWindows, ImportExportShowThroughPipes) {
  // Rows with box pieces and the stand-ins of codes 0 and 255.
  const std::string text = "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n\xe2\x90\x80 \xe2\x98\xba \xe2\x90\xa3\n";
  std::ofstream("msg.txt", std::ios::binary) << text;
  std::remove("win.dat");
  // A signature beyond ASCII, as typed into cmd: ü and ß are PC codes 129
  // and 225, the smiling face code 1.
  const Outcome imported = run_msgtool(L"import msg.txt --signature \"Gr\u00fc\u00dfe \u263a\" -p run -o win.dat");
  ASSERT_EQ(imported.status, 0u) << imported.err;
  std::string expected(80, '\0');
  expected.replace(0, 7, "Gr\x81\xe1" "e \x01");
  expected.replace(40, 3, "RUN");
  expected[78] = 45;
  expected += "\xc9\xcd\xbb" + std::string(37, ' ') + std::string("\0 \x01 \xff", 5);
  EXPECT_EQ(slurp("win.dat"), expected);

  const Outcome exported = run_msgtool(L"export win.dat");
  EXPECT_EQ(exported.status, 0u);
  EXPECT_EQ(exported.out, text);

  const Outcome shown = run_msgtool(L"show win.dat");
  EXPECT_EQ(shown.status, 0u);
  EXPECT_EQ(shown.out.substr(0, shown.out.find('\n') + 1), "Signature: Gr\xc3\xbc\xc3\x9f" "e \xe2\x98\xba\n");
  EXPECT_EQ(shown.out.find('\r'), std::string::npos);

  std::ofstream("long.txt", std::ios::binary) << std::string(41, 'x');
  const Outcome refused = run_msgtool(L"import long.txt -s a -p b -o none.dat");
  EXPECT_EQ(refused.status, 1u);
  // Messages are text: Windows line ends.
  EXPECT_EQ(refused.err,
            "msgtool: long.txt: line 1, column 41: the row is longer than 40 characters (the picture is 41 wide "
            "and 1 tall: --crop takes its top left 40x20, --at COL,ROW another part)\r\n");
  EXPECT_EQ(GetFileAttributesA("none.dat"), INVALID_FILE_ATTRIBUTES);
  std::remove("msg.txt");
  std::remove("long.txt");
  std::remove("win.dat");
}

}  // namespace
