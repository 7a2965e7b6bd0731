// Where the hang-up save keeps the message: never over an earlier rescue
// or through a link, and somewhere else when the current folder cannot
// take it, with one line that says where.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "console/pc/console.h"
#include "editor_fixture.h"
#include "fault_ops.h"
#include "tests/common/data_file.h"
#include "tests/common/temp_dir.h"

namespace {

using faults::Injector;
using faults::Op;

// The name a rescue takes outside the current folder, written out by hand:
// the folder without its first '/', the others as '-', and every byte but
// letters, digits, '.' and '_' as %XX.
std::string named_after(const std::string& folder) {
  std::string s = "vorntal2.dat.save-";
  for (size_t i = 1; i < folder.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folder[i]);
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    s += c == '/' ? std::string("-") : std::isalnum(c) || c == '.' || c == '_' ? std::string(1, c) : std::string(hex);
  }
  return s;
}

mode_t mode_of(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class Rescue : public Editor {
 public:  // the case tables set the fixture up through plain lambdas
  ScopedTempDir dir;
  TempDir home, temp, elsewhere;
  Injector inj;
  const std::string kMessage = data_file("", "", "kept");

  void SetUp() override {
    Editor::SetUp();
    inj.home = home.path().c_str();
    inj.temp = temp.path().c_str();
    con::set_exit_note(nullptr);
  }
  // New files in this folder fail with err.
  void current_folder_fails(int err) { fail_create_where(err, [](const std::string& n) { return n.find('/') == std::string::npos; }); }
  void fail_create_where(int err, std::function<bool(const std::string&)> which) {
    auto before = inj.fail;
    inj.fail = [this, err, which, before](Op op, int nth) {
      if ((op == faults::kCreate || op == faults::kMakeTemp) && which(inj.created.back())) return err;
      return before ? before(op, nth) : 0;
    };
  }
  void rescue() {
    put_row(1, "kept");
    faults::ScopedFaults swap(inj);
    mm::save_on_hangup();
  }
  static std::string note() { return con::exit_note() ? con::exit_note() : ""; }
};

// The current folder: the plain name, or the first free number after it,
// whatever holds the names before it. What is there stays as it was.
TEST_F(Rescue, NextFreeNumberInTheCurrentFolder) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* want;
  } cases[] = {
      {"nothing there", [] {}, "vorntal2.dat.save"},
      {"an earlier rescue", [&] { dir.write("vorntal2.dat.save", "an hour's message"); }, "vorntal2.dat.save.1"},
      {"two earlier rescues",
       [&] {
         dir.write("vorntal2.dat.save", "an hour's message");
         dir.write("vorntal2.dat.save.1", "the next");
       },
       "vorntal2.dat.save.2"},
      {"a gap in the numbers",
       [&] {
         dir.write("vorntal2.dat.save", "an hour's message");
         dir.write("vorntal2.dat.save.2", "a later one");
       },
       "vorntal2.dat.save.1"},
      {"a read-only rescue",
       [&] {
         dir.write("vorntal2.dat.save", "an hour's message");
         ::chmod("vorntal2.dat.save", 0444);
       },
       "vorntal2.dat.save.1"},
      {"a folder of that name", [] { std::filesystem::create_directory("vorntal2.dat.save"); }, "vorntal2.dat.save.1"},
      {"a link to a file elsewhere",
       [&] {
         elsewhere.write("shared", "not ours");
         ::chmod(elsewhere.path("shared").c_str(), 0666);
         ::symlink(elsewhere.path("shared").c_str(), "vorntal2.dat.save");
       },
       "vorntal2.dat.save.1"},
      {"a dangling link", [&] { ::symlink(elsewhere.path("planted").c_str(), "vorntal2.dat.save"); },
       "vorntal2.dat.save.1"},
      {"a FIFO", [] { ::mkfifo("vorntal2.dat.save", 0600); }, "vorntal2.dat.save.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(e.path());
    std::filesystem::remove_all(elsewhere.path("shared"));
    c.make();
    const auto before = std::filesystem::directory_iterator(dir.path());
    int names_before = 0;
    for (const auto& e : before) (void)e, ++names_before;
    const mode_t save_mode = mode_of("vorntal2.dat.save");
    const std::string save_bytes = S_ISREG(save_mode) ? dir.read("vorntal2.dat.save") : "";

    rescue();
    EXPECT_EQ(dir.read(c.want), kMessage);
    EXPECT_TRUE(S_ISREG(mode_of(c.want)));
    EXPECT_EQ(dir.others(c.want), names_before) << "a name was added or taken away";
    if (std::string(c.want) != "vorntal2.dat.save") {
      EXPECT_EQ(mode_of("vorntal2.dat.save"), save_mode);
      if (S_ISREG(save_mode)) {
        EXPECT_EQ(dir.read("vorntal2.dat.save"), save_bytes);
      }
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path("planted")));
    if (std::filesystem::exists(elsewhere.path("shared"))) {
      EXPECT_EQ(elsewhere.read("shared"), "not ours");
    }
    EXPECT_EQ(note(), std::string("The message was kept in ") + c.want);
  }
}

// On a file system without hard links the free name is created and
// written directly, still never over anything; nothing else is left.
TEST_F(Rescue, WithoutHardLinks) {
  for (const int err : {EPERM, ENOTSUP, EMLINK}) {
    SCOPED_TRACE(std::strerror(err));
    start();
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    dir.write("vorntal2.dat.save", "an hour's message");
    inj = Injector{};
    inj.fail = [err](Op op, int) { return op == faults::kLink ? err : 0; };
    rescue();
    EXPECT_EQ(inj.calls[faults::kLink], 1);
    EXPECT_EQ(dir.read("vorntal2.dat.save"), "an hour's message");
    EXPECT_EQ(dir.read("vorntal2.dat.save.1"), kMessage);
    EXPECT_EQ(dir.others("vorntal2.dat.save.1"), 1);
    EXPECT_EQ(note(), "The message was kept in vorntal2.dat.save.1");
  }
}

// Places the current folder cannot take, in order: the home folder, then
// the temporary folder; a file that failed part-way is removed first.
TEST_F(Rescue, OtherPlacesInOrder) {
  const std::string name = named_after(dir.path());
  struct Case {
    const char* name;
    std::function<void(Rescue&)> faults;
    std::function<void(Rescue&)> make;
    int place;  // 1 home, 2 temporary folder, 0 nowhere
    std::string file;
  } cases[] = {
      {"read-only file system here", [](Rescue& t) { t.current_folder_fails(EROFS); }, [](Rescue&) {}, 1, name},
      {"no permission here", [](Rescue& t) { t.current_folder_fails(EACCES); }, [](Rescue&) {}, 1, name},
      {"disk full here",
       [](Rescue& t) {
         t.inj.fail = [&t](Op op, int) {
           return op == faults::kWrite && t.inj.created.size() == 1 ? ENOSPC : 0;
         };
       },
       [](Rescue&) {}, 1, name},
      {"sync fails here",
       [](Rescue& t) {
         t.inj.fail = [&t](Op op, int) { return op == faults::kFsync && t.inj.created.size() == 1 ? EIO : 0; };
       },
       [](Rescue&) {}, 1, name},
      {"an earlier rescue at home", [](Rescue& t) { t.current_folder_fails(EROFS); },
       [](Rescue& t) { t.home.write(named_after(t.dir.path()), "earlier"); }, 1, name + ".1"},
      {"home cannot take it either",
       [](Rescue& t) {
         t.fail_create_where(EACCES, [&t](const std::string& n) { return n.rfind(t.temp.path(), 0) != 0; });
       },
       [](Rescue&) {}, 2, name},
      {"no home folder", [](Rescue& t) {
         t.current_folder_fails(EROFS);
         t.inj.home = nullptr;
       },
       [](Rescue&) {}, 2, name},
      {"another's file at that name in the temporary folder",
       [](Rescue& t) {
         t.fail_create_where(EACCES, [&t](const std::string& n) { return n.rfind(t.temp.path(), 0) != 0; });
       },
       [](Rescue& t) {
         ::symlink("/etc/passwd", t.temp.path(named_after(t.dir.path())).c_str());
         ::symlink("/etc/passwd", t.temp.path(named_after(t.dir.path()) + ".1").c_str());
       },
       2, name},
      {"nowhere", [](Rescue& t) { t.current_folder_fails(ENOSPC); t.inj.home = nullptr; t.inj.temp = nullptr; },
       [](Rescue&) {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    inj = Injector{};
    inj.home = home.path().c_str();
    inj.temp = temp.path().c_str();
    for (const TempDir* d : {static_cast<const TempDir*>(&home), static_cast<const TempDir*>(&temp)})
      for (const auto& e : std::filesystem::directory_iterator(d->path())) std::filesystem::remove(e.path());
    con::set_exit_note(nullptr);
    c.faults(*this);
    c.make(*this);
    const mode_t old_mask = ::umask(022);
    rescue();
    ::umask(old_mask);
    EXPECT_EQ(dir.others(""), 0) << "something was left in the current folder";
    if (c.place == 0) {
      EXPECT_EQ(note(), std::string("The message could not be kept: ") + std::strerror(ENOSPC));
      continue;
    }
    const TempDir& where = c.place == 1 ? home : temp;
    // In the shared temporary folder the name ends in '.' and six random
    // letters or digits, which no one could take before.
    std::string file = c.file;
    if (c.place == 2) {
      file.clear();
      for (const auto& e : std::filesystem::directory_iterator(temp.path())) {
        const std::string n = e.path().filename().string();
        if (n.size() == c.file.size() + 7 && n.rfind(c.file + ".", 0) == 0 && !e.is_symlink()) file = n;
      }
      ASSERT_FALSE(file.empty()) << "no rescue of the random form in the temporary folder";
      EXPECT_TRUE(std::all_of(file.end() - 6, file.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); }));
    }
    EXPECT_EQ(where.read(file), kMessage);
    EXPECT_EQ(mode_of(where.path(file)) & 07777, c.place == 1 ? 0644u : 0600u);
    EXPECT_EQ(note(), "The message was kept in " + where.path(file));
    if (c.place == 2) {
      EXPECT_EQ(home.others(""), 0);
    }
  }
  EXPECT_EQ(::access("/etc/passwd", F_OK), 0);
}

// A rescue is as private as the message it stands for: the bits of the
// data file when that is a regular file, or of the regular file a link
// names (never set-id or sticky); 0666 less the umask without a data file.
TEST_F(Rescue, ModeFollowsOnlyARegularDataFile) {
  struct Case {
    const char* name;
    std::function<void()> make;
    mode_t want;
  } cases[] = {
      {"no data file", [] {}, 0640},
      {"a private data file", [&] { dir.write("vorntal2.dat", "x"); ::chmod("vorntal2.dat", 0600); }, 0600},
      {"a setgid group file", [&] { dir.write("vorntal2.dat", "x"); ::chmod("vorntal2.dat", 02660); }, 0660},
      // Through a link, the bits of the regular file at its end: a message
      // kept private in a private folder stays so.
      {"a link to a private file in a private folder",
       [&] {
         std::filesystem::create_directory(elsewhere.path("private"));
         elsewhere.write("private/msg", "x");
         ::chmod(elsewhere.path("private/msg").c_str(), 0600);
         ::chmod(elsewhere.path("private").c_str(), 0700);
         ::symlink(elsewhere.path("private/msg").c_str(), "vorntal2.dat");
       },
       0600},
      {"a link to a world-writable file",
       [&] {
         elsewhere.write("open", "x");
         ::chmod(elsewhere.path("open").c_str(), 0666);
         ::symlink(elsewhere.path("open").c_str(), "vorntal2.dat");
       },
       0666},
      {"a link to a link to a group file",
       [&] {
         elsewhere.write("group", "x");
         ::chmod(elsewhere.path("group").c_str(), 02660);
         ::symlink(elsewhere.path("group").c_str(), elsewhere.path("hop").c_str());
         ::symlink(elsewhere.path("hop").c_str(), "vorntal2.dat");
       },
       0660},
      {"a link to a setuid program", [] { ::symlink("/usr/bin/passwd", "vorntal2.dat"); }, 0755},
      // What the link names cannot be told: as private as can be.
      {"a dangling link", [] { ::symlink("/nonexistent/msg", "vorntal2.dat"); }, 0600},
      {"a link to a folder", [] { ::symlink("/tmp", "vorntal2.dat"); }, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    c.make();
    const mode_t old_mask = ::umask(027);
    rescue();
    ::umask(old_mask);
    EXPECT_EQ(dir.read("vorntal2.dat.save"), kMessage);
    EXPECT_EQ(mode_of("vorntal2.dat.save") & 07777, c.want);
    struct stat st{};
    ::lstat("vorntal2.dat.save", &st);
    EXPECT_EQ(st.st_uid, ::geteuid());
  }
}

// Without fault injection: a folder the user may not write in sends the
// rescue home. Root writes in any folder, so the rescue runs as a plain user.
TEST_F(Rescue, ReadOnlyCurrentFolderSendsItHome) {
  ::chmod(dir.path().c_str(), 0555);
  ::chmod(home.path().c_str(), 0777);  // the plain user's home
  const int kept = faults::as_plain_user([this] {
    rescue();
    return note().rfind("The message was kept in ", 0) == 0 ? 0 : 1;
  });
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(kept, 0);
  EXPECT_EQ(home.read(named_after(dir.path())), kMessage);
  EXPECT_EQ(dir.others(""), 0);
}

// A folder name too long for one file name keeps its end, and bytes that
// are not letters or digits are written out.
TEST_F(Rescue, NameOfALongOrOddFolder) {
  const std::string odd = dir.path("a b-c%d\xE9");
  std::filesystem::create_directories(odd);
  std::string deep = odd;
  for (int i = 0; i < 30; ++i) deep += "/folder" + std::to_string(i);
  std::filesystem::create_directories(deep);
  for (const std::string& here : {odd, deep}) {
    SCOPED_TRACE(here);
    std::filesystem::current_path(here);
    start();
    inj = Injector{};
    inj.home = home.path().c_str();
    current_folder_fails(EROFS);
    rescue();
    std::string want = named_after(here);
    if (want.size() > 248) {
      want = "vorntal2.dat.save-" + want.substr(want.size() - (248 - 18));
    }
    EXPECT_EQ(home.read(want), kMessage);
    for (const auto& e : std::filesystem::directory_iterator(home.path())) std::filesystem::remove(e.path());
  }
  std::filesystem::current_path(dir.path());
}

}  // namespace
