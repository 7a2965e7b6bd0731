// The data file on Windows: the read-only attribute, the replacement in one
// step, what killed saves leave, and the bytes the same as on Unix.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "datafile/check.h"
#include "datafile/message_file.h"
#include "editor_fixture.h"
#include "tests/common/data_file.h"
#include "tests/common/round_trip.h"
#include "tests/common/temp_dir.h"

namespace {

class WinSave : public Editor {
 protected:
  ScopedTempDir dir;

  static mm::WriteResult save(const std::string& text, const std::string& signature = "sig") {
    mm::LineTable lines{};
    lines[1].assign(text);
    return mm::write_message_file(textutil::make_str(signature), textutil::make_str("EXECTEST"), lines, 1);
  }
  static void set_attrs(const char* name, DWORD attrs) { ASSERT_TRUE(SetFileAttributesA(name, attrs)); }
  static DWORD attrs(const char* name) { return GetFileAttributesA(name); }
  static int low_beeps() { return beeps(250); }
  // Entries that match a pattern, "." and ".." left out.
  static int count_files(const wchar_t* pattern) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do n += wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0;
    while (FindNextFileW(find, &found));
    FindClose(find);
    return n;
  }
  void fill_window(char c) {
    for (int y = 1; y <= 20; ++y) put_row(y, std::string(40, c));
  }
  void load() {
    fake::ext(fake::F5);
    run();
  }
};

TEST_F(WinSave, WritesTheFieldsAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(save("hi").ok());
  EXPECT_EQ(dir.read("vorntal2.dat"), header("sig", "EXECTEST", 2) + "hi");
  EXPECT_EQ(dir.others("vorntal2.dat"), 0);
}

TEST_F(WinSave, ReplacesTheOldFileAndKeepsItsHiddenMark) {
  dir.write("vorntal2.dat", std::string(500, 'o'));
  set_attrs("vorntal2.dat", FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(save("new").ok());
  EXPECT_EQ(dir.read("vorntal2.dat"), header("sig", "EXECTEST", 3) + "new");
  EXPECT_NE(attrs("vorntal2.dat") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(dir.others("vorntal2.dat"), 0);
}

// The read-only attribute refuses the save, with the same error as a file
// without write permission on Unix, and the old file stays as it was.
TEST_F(WinSave, ReadOnlyAttributeRefusesTheSave) {
  dir.write("vorntal2.dat", "old content");
  set_attrs("vorntal2.dat", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(save("hi").error, EACCES);
  set_attrs("vorntal2.dat", FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir.read("vorntal2.dat"), "old content");
  EXPECT_EQ(dir.others("vorntal2.dat"), 0);
}

TEST_F(WinSave, ReadOnlyAttributeRefusesTheLoad) {
  dir.write("vorntal2.dat", header("", "", 3) + "abc");
  set_attrs("vorntal2.dat", FILE_ATTRIBUTE_READONLY);
  fill_window('.');
  load();
  set_attrs("vorntal2.dat", FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(low_beeps(), 1);
  EXPECT_EQ(row(1), pad(std::string(40, '.')));
}

TEST_F(WinSave, ADirectoryOfTheFilesNameIsRefused) {
  ASSERT_TRUE(CreateDirectoryA("vorntal2.dat", nullptr));
  EXPECT_EQ(save("hi").error, EACCES);
  EXPECT_NE(attrs("vorntal2.dat") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(dir.others("vorntal2.dat"), 0);
}

// A temporary file nobody holds, older than any save takes, is what a
// killed save left: it goes. One that a running save holds open stays, as
// does a fresh one (a save between its close and its move) and a file of
// another name.
TEST_F(WinSave, RemovesWhatKilledSavesLeftAndNothingElse) {
  const std::string stale = std::string(mm::kTempPrefix) + "ab12CD";
  const std::string held = std::string(mm::kTempPrefix) + "zz99ZZ";
  const std::string fresh = std::string(mm::kTempPrefix) + "fr35hh";
  const std::string other = std::string(mm::kTempPrefix) + "toolong1";
  dir.write(stale, "left by a killed save");
  dir.write(held, "being written");
  dir.write(fresh, "about to be moved");
  dir.write(other, "mine");
  for (const std::string* name : {&stale, &held}) {
    // Written an hour ago.
    HANDLE f = CreateFileA(name->c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{};
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= 3600ULL * 10000000;
    const FILETIME hour_ago{t.LowPart, t.HighPart};
    ASSERT_TRUE(SetFileTime(f, nullptr, nullptr, &hour_ago));
    CloseHandle(f);
  }
  HANDLE h = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(save("hi").ok());
  CloseHandle(h);
  EXPECT_EQ(attrs(stale.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(dir.read(held), "being written");
  EXPECT_EQ(dir.read(fresh), "about to be moved");
  EXPECT_EQ(dir.read(other), "mine");
  EXPECT_EQ(dir.read("vorntal2.dat"), header("sig", "EXECTEST", 2) + "hi");
}

// A program that holds the old file open (a display program reading it)
// stops the replacement: the save fails with an error the dialogue shows,
// the old file stays whole and the temporary file goes.
TEST_F(WinSave, AnOpenOldFileFailsTheSaveCleanly) {
  dir.write("vorntal2.dat", "old content");
  HANDLE h = CreateFileA("vorntal2.dat", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const auto r = save("hi");
  CloseHandle(h);
  EXPECT_EQ(r.error, EACCES);
  EXPECT_EQ(dir.read("vorntal2.dat"), "old content");
  EXPECT_EQ(dir.others("vorntal2.dat"), 0);
}

// A rescue never replaces an earlier one, nor anything else of its name.
TEST_F(WinSave, RescueTakesTheNextFreeNumber) {
  mm::LineTable lines{};
  lines[1].assign("kept");
  const std::string want = header("", "", 4) + "kept";
  dir.write("vorntal2.dat.save", "an hour's message");
  ASSERT_TRUE(CreateDirectoryA("vorntal2.dat.save.1", nullptr));
  const char* expected[] = {"vorntal2.dat.save.2", "vorntal2.dat.save.3"};
  for (const char* name : expected) {
    const mm::RescueResult r = mm::write_rescue_file(textutil::make_str(""), textutil::make_str(""), lines, 1);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_STREQ(r.path, name);
    EXPECT_EQ(dir.read(name), want);
  }
  EXPECT_EQ(dir.read("vorntal2.dat.save"), "an hour's message");
  EXPECT_NE(attrs("vorntal2.dat.save.1") & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// Names are UTF-8 through and through, whatever the code page: the file
// lands under its own name in its own folder, the temporary file beside it
// (none in the current folder, none left), and reads back by that name.
TEST_F(WinSave, AUtf8NameInAFolderIsSavedThereAndReadBack) {
  ASSERT_TRUE(CreateDirectoryW(L"d\u00e9j\u00e0", nullptr));
  mm::LineTable lines{};
  lines[1].assign("hi");
  const char* target = "d\xc3\xa9j\xc3\xa0\\\xc3\xbc.dat";
  ASSERT_TRUE(mm::write_message_file(textutil::make_str("sig"), textutil::make_str("RUN"), lines, 1, target).ok());
  EXPECT_NE(GetFileAttributesW(L"d\u00e9j\u00e0\\\u00fc.dat"), INVALID_FILE_ATTRIBUTES);
  // The current folder holds the new folder only, the new folder the file only.
  EXPECT_EQ(count_files(L"*"), 1);
  EXPECT_EQ(count_files(L"d\u00e9j\u00e0\\*"), 1);
  static mm::FileBytes bytes;
  ASSERT_EQ(mm::read_file_bytes(target, bytes), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data), bytes.size), header("sig", "RUN", 2) + "hi");
  EXPECT_EQ(mm::write_message_file(textutil::make_str("s"), textutil::make_str("P"), lines, 1, "d\\").error, EISDIR);
}

TEST_F(WinSave, SaveThenLoadRoundTrip) {
  ASSERT_TRUE(round_trip::save().ok());
  load();
  for (int y = 1; y <= round_trip::kKeptLines + 1; ++y) EXPECT_EQ(row(y), pad(round_trip::text(y))) << "row " << y;
}

}  // namespace
