// The report's pure parts: parameter splitting, the error line, the
// free-memory figure and the output block.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "exectest/exectest.h"

namespace {

using exectest::TextBuf;

// Copies each piece into its own string, so the result stays valid after the text is gone and
// compares directly with a list of expected strings.
std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view p : exectest::split_params(text)) out.emplace_back(p);
  return out;
}

TEST(SplitParams, RunsAboveCode32) {
  struct Case {
    std::string text;
    std::vector<std::string> params;
  };
  // Every code up to 32 separates, including NUL and 0x1F, while quotes, commas and 0x21 are
  // ordinary text. The bytes from 0x7F up must stay in a parameter, which fails if they are
  // compared as signed char, where 0xC3 is negative. The NUL case gives its length of 3 because
  // the string would otherwise end after "a".
  const std::vector<Case> cases = {
      {"", {}},
      {" \t  \r\n", {}},
      {" a\tb  c ", {"a", "b", "c"}},
      {"\"x y\"", {"\"x", "y\""}},
      {"'a b' \"\"", {"'a", "b'", "\"\""}},
      {std::string("a\0b", 3), {"a", "b"}},
      {"a\x1f" "b\x20" "c\x21", {"a", "b", "c!"}},
      {"\x7f \xc3\xa9t\xc3\xa9 \xff", {"\x7f", "\xc3\xa9t\xc3\xa9", "\xff"}},
      {"x=1,y=2;z", {"x=1,y=2;z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.text), c.params) << "text: " << c.text;
}

TEST(JoinArgs, SingleBlanksBetweenArguments) {
  const char* argv[] = {"exectest", "a", "", "b c", "\td"};
  // The program name is skipped, and the empty second argument still gets its blank on both sides,
  // hence two blanks between a and b.
  EXPECT_EQ(exectest::command_text(5, argv), "a  b c \td");
  EXPECT_EQ(exectest::command_text(1, argv), "");
  // Argument borders do not survive joining: the empty argument vanishes and "b c" becomes two
  // parameters.
  EXPECT_EQ(split(exectest::command_text(5, argv)), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(ErrorLine, ThreeDigitsAndTwoHexGroups) {
  TextBuf buf;
  // The upper 16 bits come before the colon and the lower 16 after it, so 0x00014DF6 reads
  // 0001:4DF6. The buffer is shared by all three calls, so no text may carry over.
  EXPECT_EQ(exectest::error_line(101, 0x00014DF6, buf), "Runtime error 101 at 0001:4DF6.\r\n");
  EXPECT_EQ(exectest::error_line(32, 0, buf), "Runtime error 032 at 0000:0000.\r\n");
  EXPECT_EQ(exectest::error_line(5, 0xFFFFABCD, buf), "Runtime error 005 at FFFF:ABCD.\r\n");
}

TEST(FreeMemory, SmallestOfWhatEachSourceLeaves) {
  constexpr uint64_t kGiB = 1ull << 30;
  struct Case {
    exectest::MemoryFacts facts;
    uint32_t figure;
  };
  // The facts are the available memory, then limit and use of the address space, then limit and
  // use of the data size; {} means unknown. In the sixth case 512 - 10 leaves 502 MiB and 100 - 1
  // leaves 99 MiB, so 99 wins. A use above its limit must give 0, not a wrapped unsigned
  // difference.
  const Case cases[] = {
      {{kGiB, {}, 0, {}, 0}, 1u << 30},
      {{64 * kGiB, {}, 0, {}, 0}, 4294967295u},                  // capped to 32 bits
      {{{}, {}, 0, {}, 0}, 4294967295u},                         // nothing known limits it
      {{kGiB, 512u << 20, 10u << 20, {}, 0}, 502u << 20},        // address space left
      {{kGiB, {}, 0, 256u << 20, 6u << 20}, 250u << 20},         // data size left
      {{kGiB, 512u << 20, 10u << 20, 100u << 20, 1u << 20}, 99u << 20},
      {{kGiB, 8u << 20, 10u << 20, {}, 0}, 0},                   // already over the limit
      {{100, 5 * kGiB, 0, {}, 0}, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(exectest::free_memory_figure(c.facts), c.figure);
}

TEST(FreeMemory, KbFieldOfProcText) {
  const std::string_view meminfo =
      "MemTotal:       16315404 kB\n"
      "MemFree:         1234 kB\n"
      "MemAvailable:    8000000 kB\n"
      "VmData:\t   2048 kB";
  // 8000000 kB is 8192000000 bytes, more than 32 bits hold, so the result must be 64 bits wide.
  EXPECT_EQ(exectest::kb_field(meminfo, "MemAvailable"), 8000000ull * 1024);
  EXPECT_EQ(exectest::kb_field(meminfo, "MemFree"), 1234ull * 1024);
  // This last line has a tab before the number and no newline after it.
  EXPECT_EQ(exectest::kb_field(meminfo, "VmData"), 2048ull * 1024);
  EXPECT_EQ(exectest::kb_field(meminfo, "Mem"), std::nullopt);  // a key is matched whole
  EXPECT_EQ(exectest::kb_field(meminfo, "SwapFree"), std::nullopt);
  EXPECT_EQ(exectest::kb_field("MemAvailable: none\n", "MemAvailable"), std::nullopt);
}

TEST(FreeMemory, MeasuredOnThisSystem) {
  const exectest::MemoryFacts f = exectest::measure_memory();
  // Has to stop the test here, as the next line dereferences the optional.
  ASSERT_TRUE(f.available.has_value());
  EXPECT_GT(*f.available, 0u);
  EXPECT_GT(f.as_used, 0u);  // read from /proc/self/status
}

// A scripted write(2): records what it is given and answers as told.
struct Script {
  std::vector<std::string> writes;
  int fail_errno = 0;         // answer -1 with this errno
  std::size_t take_at_most = SIZE_MAX;
  int interrupts = 0;         // first answer EINTR this many times
};
// Global because scripted_write has the signature of write(2), with no parameter to pass state
// through.
Script script;

ssize_t scripted_write(int, const void* data, std::size_t size) {
  // Interruptions are answered before any failure and record nothing, so writes holds accepted
  // bytes only.
  if (script.interrupts > 0) {
    --script.interrupts;
    errno = EINTR;
    return -1;
  }
  if (script.fail_errno != 0) {
    errno = script.fail_errno;
    return -1;
  }
  const std::size_t n = size < script.take_at_most ? size : script.take_at_most;
  script.writes.emplace_back(static_cast<const char*>(data), n);
  return static_cast<ssize_t>(n);
}

class Block : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture is new for each test but the global script is not, so it is reset here.
    script = Script{};
    out.write_fn = scripted_write;
  }
  exectest::Output out;
};

TEST_F(Block, FileGetsWholeBlocksThenTheRestAtTheEnd) {
  const std::string a(100, 'a'), b(100, 'b'), c(100, 'c');
  for (const std::string* s : {&a, &b, &c}) {
    ASSERT_EQ(exectest::out_put(out, *s), 0);
    ASSERT_EQ(exectest::out_end_statement(out), 0);
  }
  // Blocks hold 128 bytes: a and 28 of b fill the first, the other 72 of b and 56 of c the second,
  // and 44 bytes wait for the flush.
  ASSERT_EQ(script.writes.size(), 2u);
  EXPECT_EQ(script.writes[0], a + b.substr(0, 28));
  EXPECT_EQ(script.writes[1], b.substr(28) + c.substr(0, 56));
  ASSERT_EQ(exectest::out_flush(out), 0);
  ASSERT_EQ(script.writes.size(), 3u);
  EXPECT_EQ(script.writes[2], c.substr(56));
  ASSERT_EQ(exectest::out_flush(out), 0);
  EXPECT_EQ(script.writes.size(), 3u);  // nothing left, nothing written
}

TEST_F(Block, DeviceGetsEachStatementWhenItEnds) {
  out.per_statement = true;
  const std::string long_text(300, 'x');
  ASSERT_EQ(exectest::out_put(out, "Number = "), 0);
  ASSERT_EQ(exectest::out_put(out, "3\r\n"), 0);
  EXPECT_TRUE(script.writes.empty());
  ASSERT_EQ(exectest::out_end_statement(out), 0);
  ASSERT_EQ(exectest::out_put(out, long_text), 0);
  ASSERT_EQ(exectest::out_end_statement(out), 0);
  const std::vector<std::string> expected = {"Number = 3\r\n", std::string(128, 'x'),
                                             std::string(128, 'x'), std::string(44, 'x')};
  EXPECT_EQ(script.writes, expected);
}

TEST_F(Block, WriteFailuresGiveTheirNumbers) {
  struct Case {
    int fail_errno;
    std::size_t take_at_most;
    int err;
  };
  // A short or zero count gives 101 like ENOSPC, EPIPE gives 32, and other errors keep their
  // errno.
  const Case cases[] = {
      {ENOSPC, SIZE_MAX, 101}, {0, 3, 101}, {0, 0, 101},
      {EPIPE, SIZE_MAX, 32},   {EBADF, SIZE_MAX, EBADF}, {EIO, SIZE_MAX, EIO},
  };
  for (const Case& c : cases) {
    script = Script{};
    script.fail_errno = c.fail_errno;
    script.take_at_most = c.take_at_most;
    out.per_statement = true;
    ASSERT_EQ(exectest::out_put(out, "hello"), 0);
    EXPECT_EQ(exectest::out_end_statement(out), c.err);
    // The block is emptied even on failure, so the next case does not resend old text.
    EXPECT_EQ(out.block.len, 0u);
  }
}

TEST_F(Block, InterruptedWriteIsRepeated) {
  script.interrupts = 2;
  out.per_statement = true;
  ASSERT_EQ(exectest::out_put(out, "hi"), 0);
  EXPECT_EQ(exectest::out_end_statement(out), 0);
  EXPECT_EQ(script.writes, std::vector<std::string>{"hi"});
}

}  // namespace
