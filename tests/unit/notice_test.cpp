#include "console/vt/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The notice's lines, after the clear it starts with.
std::vector<std::string> notice(int cols, int rows) {
  con::OutBuf out;
  con::notice_encode(cols, rows, out);
  std::string s(out.data, out.len);
  const std::string clear = "\x1b[0m\x1b[H\x1b[2J";
  EXPECT_EQ(s.substr(0, clear.size()), clear);
  s = s.substr(clear.size());
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t brk = s.find("\r\n", at);
    lines.push_back(s.substr(at, brk == std::string::npos ? std::string::npos : brk - at));
    if (brk == std::string::npos) break;
    at = brk + 2;
  }
  return lines;
}

TEST(Notice, WrapsAtBlanksToTheWidth) {
  const struct {
    int cols, rows;
    std::vector<std::string> want;
  } cases[] = {
      {79, 30, {"Please make the terminal at least 80x22 (it is 79x30)."}},
      {80, 21, {"Please make the terminal at least 80x22 (it is 80x21)."}},
      {47, 24, {"Please make the terminal at least 80x22 (it is", "47x24)."}},
      {20, 10, {"Please make the", "terminal at least", "80x22 (it is 20x10)."}},
      {8, 12, {"Please", "make the", "terminal", "at least", "80x22", "(it is", "8x12)."}},
      // A word longer than the line is broken; the rows run out first.
      {4, 3, {"Plea", "se", "make"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    const std::vector<std::string> got = notice(c.cols, c.rows);
    EXPECT_EQ(got, c.want);
    for (const std::string& line : got) EXPECT_LE(static_cast<int>(line.size()), c.cols);
  }
}

// Down to a few columns the sizes needed and found show whole.
TEST(Notice, SizesShowOnEveryWidthFromSix) {
  for (int cols = 6; cols < 80; ++cols) {
    const std::vector<std::string> lines = notice(cols, 24);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_NE(all.find("80x22"), std::string::npos) << cols << " columns:\n" << all;
    EXPECT_NE(all.find(std::to_string(cols) + "x24"), std::string::npos) << cols << " columns:\n" << all;
  }
}

// The lines the Windows backend writes as cells are the ones the terminal
// gets as bytes.
TEST(Notice, LinesAreTheEncodedOnes) {
  for (const auto& size : {std::pair{79, 30}, std::pair{47, 24}, std::pair{8, 12}, std::pair{4, 3}, std::pair{30, 1}}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    con::NoticeLines lines;
    con::notice_lines(size.first, size.second, lines);
    std::vector<std::string> got;
    for (int i = 0; i < lines.count; ++i) got.emplace_back(lines.text + lines.at[i], lines.len[i]);
    EXPECT_EQ(got, notice(size.first, size.second));
    EXPECT_LE(lines.count, size.second);
  }
}

// No rows, no lines; the notice is never the old 80x25 one.
TEST(Notice, NoRowsNoLinesAndTheSizeNeededIs80x22) {
  con::NoticeLines lines;
  con::notice_lines(80, 0, lines);
  EXPECT_EQ(lines.count, 0);
  con::notice_lines(80, 21, lines);
  ASSERT_EQ(lines.count, 1);
  EXPECT_EQ(std::string(lines.text + lines.at[0], lines.len[0]), "Please make the terminal at least 80x22 (it is 80x21).");
}

}  // namespace
