// Reading the start-up answers out of what the terminal sends: the answers
// come out as numbers, every other byte is kept, unchanged and in order, as
// typed ahead.
#include "console/probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string E = "\x1b";

struct Read {
  std::string typed;
  std::vector<int> cols;
  bool kitty = false;
  bool complete = false;
};

// One round trip asking for `reports` reports, the bytes arriving, then the
// wait ending.
Read read_answers(int reports, const std::string& bytes) {
  con::AnswerReader r;
  con::answers_expect(r, reports);
  uint8_t buf[4096];
  con::TypedAhead typed{buf, sizeof buf, 0};
  for (unsigned char b : bytes) con::answers_feed(r, b, typed);
  Read got;
  got.complete = con::answers_complete(r);
  con::answers_end(r, typed);
  got.typed.assign(reinterpret_cast<const char*>(buf), typed.len);
  got.cols.assign(r.cols, r.cols + r.got);
  got.kitty = r.kitty;
  return got;
}

TEST(ProbeAnswers, AnswersComeOutAndTypedBytesStayAsTheyCame) {
  const std::string long_key = E + "[" + std::string(100, '1') + "~";
  const struct {
    const char* name;
    int reports;
    std::string bytes;
    std::string typed;
    std::vector<int> cols;
    bool kitty;
    bool complete;
  } cases[] = {
      {"all answers", 3, E + "[?1u" + E + "[1;1R" + E + "[1;2R" + E + "[1;6R", "", {1, 2, 6}, true, true},
      {"no kitty", 3, E + "[1;1R" + E + "[1;3R" + E + "[1;7R", "", {1, 3, 7}, false, true},
      {"no answer", 3, "", "", {}, false, false},
      {"keys around and between", 3,
       "x" + E + "[?1u" + E + "[1;1R" + "\xe4" + E + "[1;3R" + E + "[A" + E + "[1;7R",
       "x\xe4" + E + "[A", {1, 3, 7}, true, true},
      {"after the last report all is typed", 1, E + "[2;5R" + "ab" + E + "[1;2R" + E + "[?1u",
       "ab" + E + "[1;2R" + E + "[?1u", {5}, false, true},
      {"Shift+F3 while a report is due is the report", 1, E + "[1;2R", "", {2}, false, true},
      {"a lone ESC before a report", 1, E + E + "[2;5R", E, {5}, false, true},
      {"a key cut by a report", 1, E + "[" + E + "[2;5R", E + "[", {5}, false, true},
      {"a UTF-8 lead cut by a report", 1, "\xc3" + E + "[2;5R", "\xc3", {5}, false, true},
      {"a report cut off by the wait", 2, E + "[2;5R" + E + "[2;", E + "[2;", {5}, false, false},
      {"other replies are typed", 1, E + "[?62;22c" + E + "[2;5R", E + "[?62;22c", {5}, false, true},
      {"a sequence longer than any answer", 1, long_key + E + "[2;5R", long_key, {5}, false, true},
      {"a report that is no report", 1, E + "[5R" + E + "[1;2;3R", E + "[5R" + E + "[1;2;3R", {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ": " << testing::PrintToString(c.bytes));
    const Read got = read_answers(c.reports, c.bytes);
    EXPECT_EQ(got.typed, c.typed);
    EXPECT_EQ(got.cols, c.cols);
    EXPECT_EQ(got.kitty, c.kitty);
    EXPECT_EQ(got.complete, c.complete);
  }
}

// A new round trip starts afresh; kitty's flags, once seen, stay seen.
TEST(ProbeAnswers, EachRoundTripCountsItsOwnReports) {
  con::AnswerReader r;
  uint8_t buf[64];
  con::TypedAhead typed{buf, sizeof buf, 0};
  con::answers_expect(r, 1);
  for (unsigned char b : E + "[?1u" + E + "[1;4R") con::answers_feed(r, b, typed);
  ASSERT_TRUE(con::answers_complete(r));
  con::answers_expect(r, 2);
  EXPECT_FALSE(con::answers_complete(r));
  for (unsigned char b : E + "[1;9R") con::answers_feed(r, b, typed);
  EXPECT_FALSE(con::answers_complete(r));
  EXPECT_EQ(r.got, 1);
  EXPECT_EQ(r.cols[0], 9);
  EXPECT_TRUE(r.kitty);
  EXPECT_EQ(typed.len, 0u);
}

// A report that missed its round trip's wait comes before those of the
// next, and is not taken for one of them; what is still missing at the end
// stays due.
TEST(ProbeAnswers, LateReportsOfAnEarlierRoundComeFirst) {
  con::AnswerReader r;
  uint8_t buf[64];
  con::TypedAhead typed{buf, sizeof buf, 0};
  con::answers_expect(r, 3);
  for (unsigned char b : E + "[1;1R" + E + "[1;2R") con::answers_feed(r, b, typed);
  con::answers_end(r, typed);
  EXPECT_FALSE(con::answers_complete(r));
  con::answers_expect(r, 2);
  for (unsigned char b : E + "[1;6R" + E + "[1;40R") con::answers_feed(r, b, typed);
  EXPECT_FALSE(con::answers_complete(r));
  EXPECT_EQ(r.got, 1);
  EXPECT_EQ(r.cols[0], 40);
  EXPECT_EQ(r.decoder.reports_due, 1);
  for (unsigned char b : E + "[1;38R") con::answers_feed(r, b, typed);
  EXPECT_TRUE(con::answers_complete(r));
  EXPECT_EQ(r.got, 2);
  EXPECT_EQ(r.cols[1], 38);
  EXPECT_EQ(typed.len, 0u);
}

// Typed bytes beyond the room there is are dropped, never written past it.
TEST(ProbeAnswers, TypedAheadNeverOverflows) {
  con::AnswerReader r;
  uint8_t buf[8] = {};
  con::TypedAhead typed{buf, 4, 0};
  con::answers_expect(r, 1);
  for (unsigned char b : std::string("abcdefgh") + E + "[1;4R") con::answers_feed(r, b, typed);
  con::answers_end(r, typed);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf), typed.len), "abcd");
  EXPECT_EQ(buf[4], 0);
  EXPECT_TRUE(con::answers_complete(r));
}

}  // namespace
