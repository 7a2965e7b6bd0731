/*
 * Checks the length-prefixed strings, the decimal formatting and the bounded output buffer at
 * their edges: empty input, exact fit, overflow and bytes outside printable ASCII. Most tests
 * build a Str255 with make_str, pass it through one function and compare the result as a
 * std::string, so embedded NULs and lengths count in the comparison. The tests share no state, and
 * each can run alone.
 */
#include "textutil/textutil.h"


#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using textutil::make_str;
using textutil::Str255;

namespace {

std::string S(const Str255& s) { return std::string(s.view()); }
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The 255 codes from 1 to 255 just fill a Str255, which leaves no room for code 0; code c
// therefore stands at index c - 1.
TEST(TextUtil, UpperCasesOnlyAtoZ) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::string up = S(textutil::str_upper(make_str(all)));
  for (int c = 1; c < 256; ++c) {
    const int want = (c >= 'a' && c <= 'z') ? c - 32 : c;
    EXPECT_EQ(static_cast<uint8_t>(up[static_cast<size_t>(c - 1)]), want) << "code " << c;
  }
  EXPECT_EQ(S(textutil::str_upper(make_str(""))), "");
}

// Tabs, NULs and 0xFF are text here, so a blank in front of one at the end stays. Inputs holding a
// NUL are given an explicit length, since a std::string built from a plain literal would stop at
// it.
TEST(TextUtil, TrimsCode32Only) {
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

// The blanks on the left are half the spare width, rounded down: "abc" in 40 leaves 37, so 18 go
// left and 19 right. Blanks already in the input count as text, and input longer than the width
// keeps its first characters. Widths must stay within 0 to 255 because of the cast to uint8_t.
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
  // A shorter store after a full one must also shrink the length, or the old tail would show.
  line.assign(make_str("short"));
  EXPECT_EQ(line.view(), "short");
}

TEST(TextUtil, ConvertingStoreCutsToTheCapacity) {
  const textutil::PString<38> name = make_str(std::string(38, 'n') + "  X");
  EXPECT_EQ(name.view(), std::string(38, 'n'));
  const Str255 wide = name;  // widening keeps every character
  EXPECT_EQ(wide.view(), std::string(38, 'n'));
  textutil::PString<40> sig = make_str("old text that is long");
  sig = make_str("new");
  EXPECT_EQ(sig.view(), "new");
}

// The width is a minimum: 100 in a field of 2 still gives all three digits.
TEST(Decimal, RightAlignedNeverCut) {
  struct Case {
    uint64_t value;
    std::size_t width;
    std::string text;
  };
  const Case cases[] = {
      {0, 0, "0"},          {1, 2, " 1"},   {9, 2, " 9"},
      {10, 2, "10"},        {100, 2, "100"}, {4294967295u, 0, "4294967295"},
      {18446744073709551615u, 0, "18446744073709551615"}, {7, 5, "    7"},
  };
  for (const Case& c : cases) {
    textutil::DecimalBuf buf;
    EXPECT_EQ(textutil::decimal(c.value, c.width, buf), c.text);
  }
}

TEST(Decimal, SignBeforeTheDigitsFillBeforeTheSign) {
  textutil::DecimalBuf buf;
  EXPECT_EQ(textutil::decimal(-5, 4, buf), "  -5");
  EXPECT_EQ(textutil::decimal(-42L, 0, buf), "-42");
  // The magnitude of INT64_MIN does not fit in int64_t, so plain signed negation would overflow.
  EXPECT_EQ(textutil::decimal(INT64_MIN, 0, buf), "-9223372036854775808");
  EXPECT_EQ(textutil::decimal(32, 3, buf, '0'), "032");
  EXPECT_EQ(textutil::decimal(5, 3, buf, '0'), "005");
  EXPECT_EQ(textutil::decimal(1234, 3, buf, '0'), "1234");
  EXPECT_EQ(textutil::decimal(1, 255, buf), blanks(254) + "1");
  EXPECT_EQ(textutil::decimal(1, 1000, buf), blanks(254) + "1");  // the field stops at 255
}

// "abc" and "-12" take 6 of the 8 places, so only "xy" of "xyz" fits.
TEST(OutBuf, KeepsWhatFitsAndDropsTheRest) {
  textutil::OutBuf<8> out;
  out.put("abc");
  out.put_number(-12);
  EXPECT_FALSE(out.full());
  out.put(std::string_view("xyz"));
  EXPECT_TRUE(out.full());
  EXPECT_EQ(out.view(), "abc-12xy");
  out.clear();
  out.put('q');
  EXPECT_EQ(out.view(), "q");
}

}  // namespace
