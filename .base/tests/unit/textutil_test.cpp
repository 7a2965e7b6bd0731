/*
 * Checks case changing, trimming, filling, centring and bounded storing of counted strings. Inputs
 * go in through make_str and results come back through S or view, so comparisons cover the full
 * length, zero bytes included. The table-driven tests name the failing input through SCOPED_TRACE.
 */
#include "textutil/textutil.h"

#include <gtest/gtest.h>

#include <string>

using textutil::make_str;
using textutil::Str255;

namespace {

std::string S(const Str255& s) { return std::string(s.view()); }
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

TEST(TextUtil, UpperCasesOnlyAtoZ) {
  std::string all;
  // Codes 1 to 255 fill a Str255 exactly, and code c lands at index c - 1.
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string up = S(textutil::str_upper(make_str(all)));
  for (int c = 1; c < 256; ++c) {
    const int want = (c >= 'a' && c <= 'z') ? c - 32 : c;
    // Without the cast, codes above 127 would compare as negative where char is signed.
    EXPECT_EQ(static_cast<uint8_t>(up[static_cast<size_t>(c - 1)]), want) << "code " << c;
  }
  EXPECT_EQ(S(textutil::str_upper(make_str(""))), "");
}

TEST(TextUtil, TrimsCode32Only) {
  // Inputs holding a zero byte are built with an explicit length, since conversion from a plain
  // literal would stop at that byte. Tab, zero and 0xFF beside blanks show that trimming stops at
  // any other code.
  struct Case {
    std::string in, right, both;
  } cases[] = {
      {"", "", ""},
      {"     ", "", ""},
      {"  a b  ", "  a b", "a b"},
      {" a b ", " a b", "a b"},
      {std::string("  x\t"), std::string("  x\t"), std::string("x\t")},
      {std::string("ab \0", 4), std::string("ab \0", 4), std::string("ab \0", 4)},
      {"a  \xff", "a  \xff", "a  \xff"},
      {std::string("\0  a  ", 6), std::string("\0  a", 4), std::string("\0  a", 4)},
      {"\xff  ", "\xff", "\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.in + "]");
    EXPECT_EQ(S(textutil::trim_right(make_str(c.in))), c.right);
    EXPECT_EQ(S(textutil::trim(make_str(c.in))), c.both);
  }
}

TEST(TextUtil, Spaces) {
  EXPECT_EQ(S(textutil::spaces(0)), "");
  EXPECT_EQ(S(textutil::spaces(1)), " ");
  EXPECT_EQ(S(textutil::spaces(255)), blanks(255));
}

// For "abc" in 40, the 37 spare cells split into 18 on the left and 19 on the right. Text wider
// than the field keeps its first characters, and blanks already in the input count as text.
TEST(TextUtil, CentresWithTheExtraBlankOnTheRight) {
  struct Case {
    std::string in;
    int width;
    std::string out;
  } cases[] = {
      {"abc", 40, blanks(18) + "abc" + blanks(19)},
      {"ab", 40, blanks(19) + "ab" + blanks(19)},
      {"a", 40, blanks(19) + "a" + blanks(20)},
      {"", 40, blanks(40)},
      {"", 0, ""},
      {"abc", 0, ""},
      {" a ", 6, "  a" + blanks(3) + ""},
      {std::string(40, 'x'), 40, std::string(40, 'x')},
      {std::string(40, 'x') + "yyyyy", 40, std::string(40, 'x')},
      {"abcd", 3, "abc"},
      {"a", 255, blanks(127) + "a" + blanks(127)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.in + "] in " + std::to_string(c.width));
    const Str255 r = textutil::center(make_str(c.in), static_cast<uint8_t>(c.width));
    EXPECT_EQ(S(r), c.out);
    EXPECT_EQ(r.len, c.width);
  }
}

TEST(TextUtil, StoreKeepsTheFirstCharactersUpToTheCapacity) {
  textutil::Str40 line;
  line.assign(make_str(std::string(45, 'a') + "b"));
  EXPECT_EQ(line.len, 40);
  EXPECT_EQ(line.view(), std::string(40, 'a'));
  // A shorter value after a full one shows that the old tail does not remain visible.
  line.assign(make_str("short"));
  EXPECT_EQ(line.view(), "short");
}

}  // namespace
