/*
 * Runs bytes of a bracketed paste through PasteDecoder and compares the characters, the number of
 * closing sequences and what came after the first one. The decoder carries its state from byte to
 * byte, since a character or the closing ESC [201~ may be incomplete at any moment. A flush stands
 * for input that stops early and must give up whatever is still held.
 */
#include "console/vt/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A valid start cut short, such as E2 95, gives one of these; refused bytes give one each, so E0
// 81 81 gives three.
constexpr char32_t B = con::kBrokenChar;

struct Result {
  std::u32string text;
  int ends = 0;  // closing sequences seen
  std::u32string after;  // characters after the first closing
  bool operator==(const Result&) const = default;
};

// Feeds the pieces one after another; a flush at the end when asked.
Result run(const std::vector<std::string>& pieces, bool flush, bool utf8 = true) {
  // One decoder serves all the pieces; a new one for each piece would lose a character or closing
  // begun in the piece before.
  con::PasteDecoder p;
  p.utf8 = utf8;
  Result r;
  for (const std::string& piece : pieces) {
    for (unsigned char b : piece) {
      char32_t out[con::kPasteOutMax];
      bool ended = false;
      const int n = con::paste_feed(p, b, out, ended);
      // One byte can release several characters: in ESC [2017 the 7 shows that the held ESC [201
      // was text after all.
      EXPECT_LE(n, con::kPasteOutMax);
      (r.ends ? r.after : r.text).append(out, static_cast<size_t>(n));
      // Counted after the append, so anything that comes out with the closing byte still belongs
      // to the text before it.
      if (ended) ++r.ends;
    }
  }
  if (flush) {
    char32_t out[con::kPasteOutMax];
    const int n = con::paste_flush(p, out);
    (r.ends ? r.after : r.text).append(out, static_cast<size_t>(n));
  }
  // Only a flush promises an empty decoder; without one this check passes whatever is held.
  EXPECT_FALSE(flush && con::paste_pending(p));
  return r;
}

// After ESC ESC [201~ the first ESC is text and the second starts the closing, so a failed match
// must be able to begin again at the byte that broke it.
TEST(PasteDecode, Table) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool flush;
    std::u32string text;
    int ends;
    std::u32string after;
  } cases[] = {
      {"ascii", {"abc\x1b[201~"}, false, U"abc", 1, U""},
      {"line breaks and tab stay", {"a\r\nb\nc\td\x1b[201~"}, false, U"a\r\nb\nc\td", 1, U""},
      {"box characters", {"\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\x1b[201~"}, false, U"\u2554\u2550\u2557", 1, U""},
      {"split inside a character", {"\xe2", "\x95", "\x94", "\x1b[201~"}, false, U"\u2554", 1, U""},
      {"split inside the closing", {"x\x1b", "[2", "01", "~"}, false, U"x", 1, U""},
      {"four-byte character", {"\xf0\x9f\x98\x80\x1b[201~"}, false, U"\U0001F600", 1, U""},
      {"ends inside a character", {"ab\xe2\x95\x1b[201~"}, false, U"ab" + std::u32string(1, B), 1, U""},
      {"stray continuation", {"a\x95z\x1b[201~"}, false, U"a" + std::u32string(1, B) + U"z", 1, U""},
      {"invalid lead", {"\xc0\xff\x1b[201~"}, false, std::u32string{B, B}, 1, U""},
      // The strict forms: each refused byte is a broken character of its own.
      {"overlong A", {"\xe0\x81\x81\x1b[201~"}, false, std::u32string{B, B, B}, 1, U""},
      {"overlong slash", {"\xc0\xaf" "a\x1b[201~"}, false, std::u32string{B, B, U'a'}, 1, U""},
      {"surrogate", {"\xed\xa0\x80\x1b[201~"}, false, std::u32string{B, B, B}, 1, U""},
      {"past U+10FFFF", {"\xf4\x90\x80\x80\x1b[201~"}, false, std::u32string{B, B, B, B}, 1, U""},
      {"highest and last before surrogates", {"\xf4\x8f\xbf\xbf\xed\x9f\xbf\x1b[201~"}, false, U"\U0010FFFF\uD7FF", 1, U""},
      {"character cut by another", {"\xe2\x95" "a\x1b[201~"}, false, std::u32string{B, U'a'}, 1, U""},
      {"an ESC that starts no closing", {"a\x1b[A\x1b[201~"}, false, U"a\x1b[A", 1, U""},
      {"almost the closing", {"\x1b[200~\x1b[2017\x1b[201~"}, false, U"\x1b[200~\x1b[2017", 1, U""},
      {"ESC ESC then the closing", {"\x1b\x1b[201~"}, false, U"\x1b", 1, U""},
      {"what follows the closing", {"a\x1b[201~b"}, false, U"a", 1, U"b"},
      {"two pastes", {"a\x1b[201~", "b\x1b[201~"}, false, U"a", 2, U"b"},
      {"cut off, flushed", {"ab\xe2\x95"}, true, U"ab" + std::u32string(1, B), 0, U""},
      {"cut off in the closing, flushed", {"ab\x1b[20"}, true, U"ab\x1b[20", 0, U""},
      {"empty", {"\x1b[201~"}, false, U"", 1, U""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.pieces, c.flush), (Result{c.text, c.ends, c.after}));
  }
}

TEST(PasteDecode, EveryWayOfCuttingTheSamePaste) {
  const std::string bytes = "\xe2\x95\x94\xe2\x95\x90x\r\n\xc3\xa9\x1b[201~";
  const Result whole = run({bytes}, false);
  EXPECT_EQ(whole, (Result{U"\u2554\u2550x\r\n\u00e9", 1, U""}));
  for (size_t i = 1; i < bytes.size(); ++i) {
    // Starting j at i makes the middle piece empty once for each i, which covers cuts into two as
    // well as three.
    for (size_t j = i; j < bytes.size(); ++j) {
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
      EXPECT_EQ(run({bytes.substr(0, i), bytes.substr(i, j - i), bytes.substr(j)}, false), whole);
    }
  }
}

TEST(PasteDecode, Latin1WhereTheTerminalHasNoUtf8) {
  // With utf8 off, E9 and C9 are each a character of their own, where UTF-8 would take E9 as the
  // lead of a longer one. The closing is still recognised.
  EXPECT_EQ(run({"\xe9\xc9" "a\x1b[201~"}, false, false), (Result{U"\u00e9\u00c9a", 1, U""}));
}

}  // namespace
