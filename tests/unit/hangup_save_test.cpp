// The message kept aside when the terminal goes away: its layout, what of
// the dialogue it takes, and when nothing is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor_fixture.h"
#include "tests/common/temp_dir.h"
#include "tests/common/data_file.h"

namespace {

class HangupSave : public Editor {
 protected:
  ScopedTempDir dir;
  static bool kept() { return std::filesystem::exists(mm::kSaveName); }
};

TEST_F(HangupSave, WindowRowsUpToTheLastNonBlankOneTrimmed) {
  dir.write("vorntal2.dat", "old bytes");
  put_row(1, "first");
  put_row(3, "  third  ");
  mm::set_win_char(40, 2, 0);  // code 0 is text, not a blank
  mm::save_on_hangup();
  const std::string want = header("", "", 80 + 7) + pad("first").substr(0, 40) +
                           std::string(39, ' ') + std::string(1, '\0') + "  third";
  EXPECT_EQ(dir.read(mm::kSaveName), want);
  EXPECT_EQ(dir.read("vorntal2.dat"), "old bytes");
  EXPECT_EQ(dir.others(mm::kSaveName), 1) << "a temporary file was left";
}

TEST_F(HangupSave, AllTwentyRowsAndCodesThatOnlyLookBlank) {
  for (int y = 1; y <= 20; ++y) put_row(y, "row " + std::to_string(y));
  mm::set_win_char(40, 20, 255);
  mm::save_on_hangup();
  const std::string got = dir.read(mm::kSaveName);
  ASSERT_EQ(got.size(), 880u);
  EXPECT_EQ(got.substr(80 + 19 * 40, 6), "row 20");
  EXPECT_EQ(static_cast<uint8_t>(got.back()), 255);
}

TEST_F(HangupSave, BlankWindowKeepsNothing) {
  mm::save_on_hangup();
  EXPECT_FALSE(kept());
  EXPECT_EQ(dir.others(""), 0);
}

// In the dialogue the window is off the screen: the rows it took are kept,
// with the answers given, as the dialogue would store them.
TEST_F(HangupSave, DialogueRowsAndTheAnswersGiven) {
  put_row(2, "second");
  fake::ext(fake::F10);
  fake::type("3\r" + std::string(45, 's') + "\rprog\r");
  bool checked = false;
  fake::rec().before_key = [&] {
    // At the third question, the signature given, the name not yet.
    if (checked || mm::g.signature.len == 0) return;
    checked = true;
    mm::save_on_hangup();
  };
  mm::editing_loop();
  try {
    con::console_exit(mm::save_dialogue());
  } catch (const fake::Exit&) {
  }
  ASSERT_TRUE(checked);
  // The real save happened too; the kept copy was taken before it.
  const std::string want = header(std::string(40, 's'), "", 46) +
                           std::string(40, ' ') + "second";
  EXPECT_EQ(dir.read(mm::kSaveName), want);
}

TEST_F(HangupSave, NothingOnceTheDialogueHasSaved) {
  put_row(1, "saved");
  fake::ext(fake::F10);
  fake::type("1\r\r\r");
  mm::editing_loop();
  try {
    con::console_exit(mm::save_dialogue());
  } catch (const fake::Exit&) {
  }
  mm::save_on_hangup();
  EXPECT_FALSE(kept());
  EXPECT_EQ(dir.read("vorntal2.dat").substr(80), "saved");
}

}  // namespace
