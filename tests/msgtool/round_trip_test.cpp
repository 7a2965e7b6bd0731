// Every message the save dialogue can write comes back byte for byte from
// msgtool export, then msgtool import with the same answers.
#include <gtest/gtest.h>

#include <string>

#include "console/pc/cp437.h"
#include "tests/common/data_file.h"
#include "tests/common/seeded_random.h"
#include "tests/common/temp_dir.h"
#include "tool_run.h"

namespace {

constexpr int kMessageRows = 20, kWidth = 40;

std::string glyphs(const std::string& codes) {
  std::string s;
  for (unsigned char c : codes) s += tool::utf8(con::cp437_to_unicode(c));
  return s;
}

// A row as the window holds it: any of the 256 codes, blank rows and rows
// ending in blanks among them.
std::string random_row(SeededRandom& rnd) {
  std::string row(kWidth, ' ');
  const int kind = rnd.in(0, 3);
  if (kind == 0) return row;
  const int used = kind == 1 ? rnd.in(1, kWidth) : kWidth;
  for (int i = 0; i < used; ++i) row[i] = static_cast<char>(rnd.below(256));
  return row;
}

// A typed answer: codes 1-255 (a field's zero byte ends it).
std::string random_answer(SeededRandom& rnd, int max) {
  std::string s(static_cast<std::size_t>(rnd.in(0, max)), ' ');
  for (char& c : s) c = static_cast<char>(rnd.in(1, 255));
  return s;
}

std::string upper_trimmed(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

TEST(MsgtoolRoundTrip, EveryLineCountOverAllCodes) {
  SeededRandom rnd(SeededRandom::fresh());
  constexpr int kMessagesPerCount = 6;
  for (int kept = 1; kept <= kMessageRows; ++kept) {
    for (int m = 0; m < kMessagesPerCount; ++m) {
      SCOPED_TRACE("kept lines " + std::to_string(kept) + ", message " + std::to_string(m));
      ScopedTempDir dir;
      // What the dialogue writes: the kept rows, the last one trimmed.
      std::string text;
      for (int y = 1; y <= kept; ++y) text += random_row(rnd);
      while (text.size() > static_cast<std::size_t>((kept - 1) * kWidth) && text.back() == ' ') text.pop_back();
      const std::string signature = random_answer(rnd, 40);
      const std::string name = random_answer(rnd, 38);
      const std::string file = data_file(signature, upper_trimmed(name), text);
      dir.write("vorntal2.dat", file);

      const tool::Result exported = tool::run({"export"});
      ASSERT_EQ(exported.status, 0) << exported.err;
      const tool::Result imported =
          tool::run({"import", "--signature=" + glyphs(signature), "--program=" + glyphs(name),
                     "--lines=" + std::to_string(kept), "-o", "again.dat"},
                    exported.out);
      ASSERT_EQ(imported.status, 0) << imported.err;
      ASSERT_EQ(dir.read("again.dat"), file) << "export gave:\n" << exported.out;
    }
  }
}

// Without --lines, import keeps the rows up to the last that is not blank,
// as the answer the user most likely gave.
TEST(MsgtoolRoundTrip, LinesDefaultToTheLastRowNotBlank) {
  ScopedTempDir dir;
  const std::string file = data_file("sig", "RUN", std::string(40, 'a') + std::string(40, ' ') + "b");
  dir.write("vorntal2.dat", file);
  const tool::Result exported = tool::run({"export"});
  ASSERT_EQ(exported.status, 0);
  EXPECT_EQ(exported.out, std::string(40, 'a') + "\n\nb\n");
  ASSERT_EQ(tool::run({"import", "-s", "sig", "-p", "run", "-o", "again.dat"}, exported.out).status, 0);
  EXPECT_EQ(dir.read("again.dat"), file);
}

}  // namespace
