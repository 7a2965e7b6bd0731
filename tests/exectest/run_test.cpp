// exectest run without a terminal: the report on a pipe and in a file, the
// parameters, the free-memory figure and the runtime errors of failed writes.

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "child.h"
#include "exectest/exectest.h"

namespace {

using extest::Launch;
using extest::Result;
using extest::Sink;

constexpr char kLastLines[] =
    "\r\nWaiting for a keystroke....Got one!\r\n\r\n"
    "Below is the last line of this test (what movie is it from?).\r\n"
    "End of line.\r\n";

// Ending at all shows the wait gave up at once without a terminal.
TEST(Report, OnAPipeByteForByte) {
  const Result r = extest::run({{"a", "b"}});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  const std::string memory = extest::memory_figure(r.out);
  ASSERT_FALSE(memory.empty()) << r.out;
  EXPECT_EQ(r.out,
            "This is the first line of a test executable...\r\n"
            "\r\n"
            "Amount of free memory is " + memory + " bytes.\r\n"
            "\r\n"
            "Number of command line parameters = 2\r\n"
            "\tParam  1: a\r\n"
            "\tParam  2: b\r\n" + kLastLines);
}

TEST(Report, WithoutParametersTheCountLineIsFollowedByTheBlankLine) {
  const Result r = extest::run({});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("Number of command line parameters = 0\r\n" + std::string(kLastLines)),
            std::string::npos)
      << r.out;
}

// Long enough to fill several blocks: the file must be the same text.
TEST(Report, InAFileTheSameText) {
  std::vector<std::string> params;
  for (int i = 1; i <= 20; ++i) params.push_back("parameter-" + std::to_string(i));
  const Result r = extest::run({params, Sink::file});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_GT(r.out.size(), 5 * 128u);
  EXPECT_EQ(r.out, extest::report(extest::memory_figure(r.out), params));
}

TEST(Report, ParametersFromTheArguments) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> params;
  };
  const std::vector<Case> cases = {
      {{" a\tb  c "}, {"a", "b", "c"}},
      {{"\"x y\""}, {"\"x", "y\""}},
      {{"a", "", "", "b"}, {"a", "b"}},
      {{"\t", " "}, {}},
      {{"one\x01two", "x\x7fy", "\xc3\xa9"}, {"one", "two", "x\x7fy", "\xc3\xa9"}},
      {{"1 2 3 4 5 6 7 8 9 10 11"}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
  };
  for (const Case& c : cases) {
    const Result r = extest::run({c.args});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, extest::report(extest::memory_figure(r.out), c.params))
        << "first argument: " << c.args[0];
  }
}

TEST(Report, ParameterNumbersTakeTwoColumns) {
  std::vector<std::string> args;
  for (int i = 1; i <= 10; ++i) args.push_back("p" + std::to_string(i));
  const Result r = extest::run({args});
  EXPECT_NE(r.out.find("\r\n\tParam  1: p1\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("\r\n\tParam  9: p9\r\n\tParam 10: p10\r\n\r\n"), std::string::npos);
}

TEST(FreeMemory, FigureFitsThirtyTwoBits) {
  const std::string memory = extest::memory_figure(extest::run({}).out);
  ASSERT_FALSE(memory.empty());
  ASSERT_LE(memory.size(), 10u);
  EXPECT_LE(std::stoull(memory), 4294967295ull);
  EXPECT_GT(std::stoull(memory), 0ull);
}

// The address-space limit less what is mapped at start: a limit 64 MiB
// higher gives a figure exactly 64 MiB higher.
TEST(FreeMemory, FollowsTheAddressSpaceLimit) {
#ifdef VORNTAL_SANITIZED
  GTEST_SKIP() << "AddressSanitizer's shadow memory fits under no address-space limit";
#endif
  constexpr uint64_t kMiB = 1 << 20;
  const exectest::MemoryFacts here = exectest::measure_memory();
  if (!here.available || *here.available < 512 * kMiB) GTEST_SKIP() << "too little memory here";
  const Result low = extest::run({{}, Sink::pipe, RLIM_INFINITY, 256 * kMiB});
  const Result high = extest::run({{}, Sink::pipe, RLIM_INFINITY, 320 * kMiB});
  ASSERT_EQ(low.exit_code, 0);
  ASSERT_EQ(high.exit_code, 0);
  const uint64_t a = std::stoull(extest::memory_figure(low.out));
  const uint64_t b = std::stoull(extest::memory_figure(high.out));
  EXPECT_LT(a, 256 * kMiB);
  EXPECT_GT(a, 200 * kMiB);
  EXPECT_EQ(b - a, 64 * kMiB);
}

// The location part of a runtime error line, or -1 when the line is wrong.
long error_location(const std::string& line, const char* code) {
  const std::regex form(std::string("Runtime error ") + code +
                        " at ([0-9A-F]{4}):([0-9A-F]{4})\\.\r\n");
  std::smatch m;
  if (!std::regex_match(line, m, form)) return -1;
  return std::stol(m[1].str() + m[2].str(), nullptr, 16);
}

// Whether offset, counted from the first loaded byte, lies in the code of
// the exectest image.
bool in_code(long offset) {
  const std::string image = extest::slurp(EXECTEST_BIN);
  Elf64_Ehdr eh;
  if (image.size() < sizeof eh) return false;
  std::memcpy(&eh, image.data(), sizeof eh);
  uint64_t lowest = UINT64_MAX;
  std::vector<Elf64_Phdr> loads;
  for (int i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph;
    const std::size_t at = eh.e_phoff + static_cast<std::size_t>(i) * eh.e_phentsize;
    if (at + sizeof ph > image.size()) return false;
    std::memcpy(&ph, image.data() + at, sizeof ph);
    if (ph.p_type != PT_LOAD) continue;
    lowest = std::min<uint64_t>(lowest, ph.p_vaddr);
    loads.push_back(ph);
  }
  for (const Elf64_Phdr& ph : loads) {
    const uint64_t start = ph.p_vaddr - lowest;
    if ((ph.p_flags & PF_X) && static_cast<uint64_t>(offset) >= start &&
        static_cast<uint64_t>(offset) < start + ph.p_memsz)
      return true;
  }
  return false;
}

// /dev/full is a character device: the first statement fails, and the error
// line cannot go there either.
TEST(RuntimeError, FullDeviceGives101OnStandardError) {
  const Result r = extest::run({{"a"}, Sink::dev_full});
  EXPECT_EQ(r.exit_code, 101);
  EXPECT_EQ(r.signal, 0);
  const long at = error_location(r.err, "101");
  EXPECT_GE(at, 0) << r.err;
  EXPECT_TRUE(in_code(at)) << std::hex << at;
  EXPECT_EQ(error_location(extest::run({{"a"}, Sink::dev_full}).err, "101"), at);  // stable
}

TEST(RuntimeError, ClosedPipeGives32NotADeath) {
  const Result r = extest::run({{}, Sink::closed_pipe});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 32);
  const long at = error_location(r.err, "032");
  EXPECT_GE(at, 0) << r.err;
  EXPECT_TRUE(in_code(at)) << std::hex << at;
  // A later statement than the first, which fails on /dev/full.
  EXPECT_NE(at, error_location(extest::run({{}, Sink::dev_full}).err, "101"));
}

// The file size limit makes the second block a short write.
TEST(RuntimeError, FileTakingFewerBytesGives101) {
  const std::vector<std::string> params = {"alpha", "beta", "gamma"};
  const Result r = extest::run({params, Sink::file, 200});
  EXPECT_EQ(r.exit_code, 101);
  EXPECT_GE(error_location(r.err, "101"), 0) << r.err;
  ASSERT_EQ(r.out.size(), 200u);
  EXPECT_EQ(r.out, extest::report(extest::memory_figure(r.out), params).substr(0, 200));
}

}  // namespace
