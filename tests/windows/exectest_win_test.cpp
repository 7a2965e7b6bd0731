// exectest.exe started as Windows starts a program: with one command-line
// text, which the program splits itself. Standard output is a pipe or a
// file; without a console the key wait returns at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "run_beside.h"

namespace {

using winrun::Outcome;

// Runs exectest.exe (beside this program) with the parameter text (ASCII),
// its standard output into a pipe, or into the file when one is named.
Outcome run_exectest(const std::string& params, const char* file = nullptr) {
  const std::wstring wide(params.begin(), params.end());
  if (file == nullptr) return winrun::run_beside(EXECTEST_EXE, wide);
  const std::string name(file);
  return winrun::run_beside(EXECTEST_EXE, wide, winrun::Out::file, std::wstring(name.begin(), name.end()));
}

// The same with a pipe nobody reads.
Outcome run_exectest_closed_pipe(const std::string& params) {
  return winrun::run_beside(EXECTEST_EXE, std::wstring(params.begin(), params.end()), winrun::Out::closed_pipe);
}

// The report from the parameter lines on, the free memory figure aside.
std::string after_memory(const std::string& out) {
  const auto at = out.find("Number of command line parameters");
  return at == std::string::npos ? out : out.substr(at);
}

const std::string kEnd =
    "\r\nWaiting for a keystroke....Got one!\r\n\r\n"
    "Below is the last line of this test (what movie is it from?).\r\nEnd of line.\r\n";

TEST(ExectestOnWindows, SplitsItsOwnCommandLine) {
  struct Case {
    const char* name;
    std::string params;
    std::string lines;
  } cases[] = {
      {"none", "", "Number of command line parameters = 0\r\n"},
      {"blanks and tabs", " a\tb  c ",
       "Number of command line parameters = 3\r\n\tParam  1: a\r\n\tParam  2: b\r\n\tParam  3: c\r\n"},
      {"quotes stay", " \"x y\"",
       "Number of command line parameters = 2\r\n\tParam  1: \"x\r\n\tParam  2: y\"\r\n"},
      {"ten", " 1 2 3 4 5 6 7 8 9 ten",
       "Number of command line parameters = 10\r\n\tParam  1: 1\r\n\tParam  2: 2\r\n\tParam  3: 3\r\n"
       "\tParam  4: 4\r\n\tParam  5: 5\r\n\tParam  6: 6\r\n\tParam  7: 7\r\n\tParam  8: 8\r\n"
       "\tParam  9: 9\r\n\tParam 10: ten\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run_exectest(c.params);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.out.rfind("This is the first line of a test executable...\r\n\r\nAmount of free memory is ", 0), 0u)
        << r.out;
    EXPECT_EQ(after_memory(r.out), c.lines + kEnd);
  }
}

TEST(ExectestOnWindows, ReportsFreeMemoryFromTheSystem) {
  const Outcome r = run_exectest("");
  const std::string key = "Amount of free memory is ";
  const auto at = r.out.find(key);
  ASSERT_NE(at, std::string::npos) << r.out;
  const auto end = r.out.find(" bytes.\r\n", at);
  ASSERT_NE(end, std::string::npos) << r.out;
  const std::string digits = r.out.substr(at + key.size(), end - at - key.size());
  ASSERT_FALSE(digits.empty());
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits;
  const unsigned long long n = std::stoull(digits);
  EXPECT_GT(n, 1u << 20);  // a system with less than a megabyte left would not run this
  EXPECT_LE(n, 4294967295ull);
}

// Into a file the text is the same, in blocks; the line ends stay CR LF
// and are not doubled by the C runtime's text mode.
TEST(ExectestOnWindows, FileOutputIsTheSameText) {
  char dir[MAX_PATH], name[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  GetTempFileNameA(dir, "ext", 0, name);
  const Outcome piped = run_exectest(" one two");
  const Outcome filed = run_exectest(" one two", name);
  EXPECT_EQ(filed.status, 0u);
  HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string text;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
  CloseHandle(h);
  DeleteFileA(name);
  EXPECT_EQ(after_memory(text), after_memory(piped.out));
  EXPECT_EQ(text.find("\r\r"), std::string::npos);
}

}  // namespace

namespace {

// A pipe nobody reads: the first output statement fails with Windows' own
// error number (ERROR_NO_DATA, 232, or ERROR_BROKEN_PIPE, 109), reported on
// standard error in the runtime error line, which is also the exit status.
TEST(ExectestOnWindows, ClosedPipeGivesTheRuntimeErrorLine) {
  const Outcome r = run_exectest_closed_pipe(" closed");
  EXPECT_TRUE(r.status == 232 || r.status == 109) << r.status << ": " << r.err;
  char want[32];
  std::snprintf(want, sizeof want, "Runtime error %03lu at ", static_cast<unsigned long>(r.status));
  ASSERT_EQ(r.err.size(), std::string("Runtime error 232 at 0000:0000.\r\n").size()) << r.err;
  EXPECT_EQ(r.err.substr(0, 21), want);
  EXPECT_EQ(r.err.substr(r.err.size() - 3), ".\r\n");
  EXPECT_EQ(r.err[25], ':');
  for (int i : {21, 22, 23, 24, 26, 27, 28, 29})
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(r.err[i])) || (r.err[i] >= 'A' && r.err[i] <= 'F')) << r.err;
}

}  // namespace
