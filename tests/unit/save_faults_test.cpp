// The save with each of its system calls failing, interrupted or acting
// partly, and with files left behind by saves that were killed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "fault_ops.h"
#include "tests/common/temp_dir.h"
#include "tests/common/data_file.h"

namespace {

using faults::Injector;
using faults::Op;

const std::string kOld = "old bytes, not a message";

class SaveFaults : public Editor {
 protected:
  ScopedTempDir dir;

  // Three lines in the window, saved with the answers below: six writes.
  const std::string kNew = header("sig", "PROG", 85) + "line one" + std::string(32, ' ') + std::string(40, 'x') + "three";

  int save(Injector& inj) {
    put_row(1, "line one");
    put_row(2, std::string(40, 'x'));
    put_row(3, "three");
    fake::ext(fake::F10);
    mm::editing_loop();
    fake::type("3\rsig\rprog\r");
    faults::ScopedFaults swap(inj);
    return mm::save_dialogue();
  }
  static std::string last_line() {
    for (int r = 25; r >= 1; --r)
      if (!screen_line(r).empty()) return screen_line(r);
    return "";
  }
  static bool exists(const char* name = "vorntal2.dat") { return ::access(name, F_OK) == 0; }
  static std::string error_line(int err) { return std::string("Could not write vorntal2.dat: ") + std::strerror(err); }
};

// Every step of the save failing in turn, over an old file and over none:
// the data file stays whole, the error line shows, the status is 1, the
// message is kept in the rescue and no temporary file is left.
TEST_F(SaveFaults, EachStepFailingKeepsTheOldFile) {
  struct Case {
    Op op;
    int nth;
    int err;
  } cases[] = {
      {faults::kMakeTemp, 1, ENOSPC}, {faults::kMakeTemp, 1, EMFILE}, {faults::kWrite, 1, ENOSPC},
      {faults::kWrite, 2, EIO},       {faults::kWrite, 3, EDQUOT},    {faults::kWrite, 4, EFBIG},
      {faults::kWrite, 5, ENOSPC},    {faults::kWrite, 6, EIO},       {faults::kFchmod, 1, EPERM},
      {faults::kFsync, 1, EIO},       {faults::kFsync, 1, ENOSPC},    {faults::kClose, 1, EIO},
      {faults::kClose, 1, EDQUOT},    {faults::kRename, 1, ENOSPC},   {faults::kRename, 1, EIO},
  };
  for (const bool had_old : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(faults::op_name(c.op)) + " #" + std::to_string(c.nth) + " " + std::strerror(c.err) +
                   (had_old ? ", old file" : ", no file"));
      start();
      con::set_exit_note(nullptr);
      std::filesystem::remove("vorntal2.dat");
      if (had_old) {
        dir.write("vorntal2.dat", kOld);
        ::chmod("vorntal2.dat", 0640);
      }
      Injector inj;
      inj.fail = [&](Op op, int nth) { return op == c.op && nth == c.nth ? c.err : 0; };
      EXPECT_EQ(save(inj), 1);
      EXPECT_GE(inj.calls[c.op], c.nth) << "the step was never reached";
      EXPECT_EQ(last_line(), error_line(c.err));
      if (had_old) {
        EXPECT_EQ(dir.read("vorntal2.dat"), kOld);
        struct stat st{};
        ::stat("vorntal2.dat", &st);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
      } else {
        EXPECT_FALSE(exists());
      }
      // The message is kept where a hang-up keeps it, and nothing else is left.
      EXPECT_EQ(dir.read("vorntal2.dat.save"), kNew);
      EXPECT_STREQ(con::exit_note(), "The message was kept in vorntal2.dat.save");
      std::filesystem::remove("vorntal2.dat.save");
      EXPECT_EQ(dir.others("vorntal2.dat"), 0) << "a temporary file was left";
    }
  }
}

// After the rename the new file is in place; the directory's sync decides
// only whether the user is told that it may not last.
TEST_F(SaveFaults, DirectorySyncAfterTheRename) {
  struct Case {
    const char* name;
    Op op;
    int nth;
    int err;
    int status;
  } cases[] = {
      {"sync fails", faults::kFsync, 2, EIO, 1},
      {"sync not supported", faults::kFsync, 2, EINVAL, 0},
      {"directory cannot be opened", faults::kOpenDir, 1, EACCES, 0},
      {"closing the directory fails", faults::kClose, 2, EIO, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    dir.write("vorntal2.dat", kOld);
    Injector inj;
    inj.fail = [&](Op op, int nth) { return op == c.op && nth == c.nth ? c.err : 0; };
    EXPECT_EQ(save(inj), c.status);
    EXPECT_EQ(inj.calls[c.op], c.nth);
    EXPECT_EQ(dir.read("vorntal2.dat"), kNew);
    EXPECT_EQ(last_line(), c.status ? error_line(c.err) : "Wrote 165 bytes (85 chars) to VORNtal2.Dat");
    EXPECT_EQ(dir.others("vorntal2.dat"), 0);
  }
}

// Interrupted calls are made again and short writes are carried on: the
// save succeeds with every byte in place. A write that stores nothing is
// a full disk.
TEST_F(SaveFaults, InterruptedCallsAndShortWrites) {
  struct Case {
    const char* name;
    Op eintr_op;  // kOps: none; otherwise its odd-numbered calls are interrupted
    std::size_t short_write;
  } cases[] = {
      {"writes of one byte", faults::kOps, 1},
      {"writes of seven bytes", faults::kOps, 7},
      {"interrupted writes", faults::kWrite, 0},
      {"interrupted short writes", faults::kWrite, 3},
      {"interrupted mkstemp", faults::kMakeTemp, 0},
      {"interrupted fchmod", faults::kFchmod, 0},
      {"interrupted syncs", faults::kFsync, 0},
      {"interrupted rename", faults::kRename, 0},
      {"interrupted closes", faults::kClose, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    dir.write("vorntal2.dat", kOld);
    ::chmod("vorntal2.dat", 0604);
    Injector inj;
    inj.short_write = c.short_write;
    inj.fail = [&](Op op, int nth) { return op == c.eintr_op && nth % 2 == 1 ? EINTR : 0; };
    EXPECT_EQ(save(inj), 0);
    EXPECT_EQ(last_line(), "Wrote 165 bytes (85 chars) to VORNtal2.Dat");
    EXPECT_EQ(dir.read("vorntal2.dat"), kNew);
    struct stat st{};
    ::stat("vorntal2.dat", &st);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    if (c.short_write) {
      EXPECT_GE(inj.calls[faults::kWrite], static_cast<int>(kNew.size() / c.short_write));
    }
    // A close is not made again: the file is released all the same.
    if (c.eintr_op != faults::kOps && c.eintr_op != faults::kClose) {
      EXPECT_GE(inj.calls[c.eintr_op], 2) << "the call was not made again";
    }
    EXPECT_EQ(dir.others("vorntal2.dat"), 0);
  }

  start();
  dir.write("vorntal2.dat", kOld);
  Injector inj;
  inj.write_nothing = true;
  EXPECT_EQ(save(inj), 1);
  EXPECT_EQ(last_line(), error_line(ENOSPC));
  EXPECT_EQ(dir.read("vorntal2.dat"), kOld);
  EXPECT_EQ(dir.others("vorntal2.dat"), 0);
}

// A child that holds the lock of a temporary file, as a save still running
// does, until the test lets it go.
class LockHolder {
 public:
  explicit LockHolder(const char* name) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(go_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go_[1]);  // else the read below never sees the end
      const int fd = ::open(name, O_RDWR);
      const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(go_[0], &c, 1);  // until the test closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go_[0]);
    char ok = 'n';
    if (::read(ready[0], &ok, 1) != 1) ok = 'n';
    ::close(ready[0]);
    locked_ = ok == 'y';
  }
  ~LockHolder() { release(); }
  bool locked() const { return locked_; }
  void release() {
    if (pid_ <= 0) return;
    ::close(go_[1]);
    int status;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  int go_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

// Left-over temporary files never stop a save. Those that killed saves
// left are removed; anything that might belong to someone else stays.
TEST_F(SaveFaults, FilesLeftBehindDoNotBlockTheSave) {
  namespace fs = std::filesystem;
  dir.write("vorntal2.dat", kOld);
  // Orphans: plain files of the pattern, no lock held.
  const char* orphans[] = {".vorntal2.dat.saving-Ab3xYz", ".vorntal2.dat.saving-000000", ".vorntal2.dat.saving-zzzzzz"};
  for (const char* o : orphans) dir.write(o, "half a save");
  // Files to keep.
  const char* others[] = {".vorntal2.dat.saving-abc", ".vorntal2.dat.saving-abcdefg", ".vorntal2.dat.saving-ab-cde",
                          "vorntal2.dat.saving-abcdef", ".vorntal2.dat.saving-", "x.vorntal2.dat.saving-abcdef",
                          ".vorntal2.dat.backup", ".vorntal2.dat.save01.bak"};
  for (const char* o : others) dir.write(o, "someone else's");
  dir.write("target", "target bytes");
  fs::create_symlink("target", ".vorntal2.dat.saving-linkkk");
  fs::create_directory(".vorntal2.dat.saving-dirdir");
  ASSERT_EQ(::mkfifo(".vorntal2.dat.saving-fifo00", 0600), 0);
  dir.write(".vorntal2.dat.saving-linked", "two names");
  fs::create_hard_link(".vorntal2.dat.saving-linked", "hardlink");
  dir.write(".vorntal2.dat.saving-locked", "being written");
  LockHolder holder(".vorntal2.dat.saving-locked");
  ASSERT_TRUE(holder.locked());
  const bool root = ::geteuid() == 0;
  if (root) {
    dir.write(".vorntal2.dat.saving-nobody", "another user's");
    ASSERT_EQ(::chown(".vorntal2.dat.saving-nobody", 65534, 65534), 0);
  }

  Injector inj;
  EXPECT_EQ(save(inj), 0);
  EXPECT_EQ(dir.read("vorntal2.dat"), kNew);
  for (const char* o : orphans) EXPECT_FALSE(exists(o)) << o;
  for (const char* o : others) EXPECT_EQ(dir.read(o), "someone else's") << o;
  EXPECT_TRUE(fs::is_symlink(".vorntal2.dat.saving-linkkk"));
  EXPECT_EQ(dir.read("target"), "target bytes");
  EXPECT_TRUE(fs::is_directory(".vorntal2.dat.saving-dirdir"));
  EXPECT_TRUE(fs::is_fifo(".vorntal2.dat.saving-fifo00"));
  EXPECT_EQ(dir.read(".vorntal2.dat.saving-linked"), "two names");
  EXPECT_EQ(dir.read(".vorntal2.dat.saving-locked"), "being written");
  if (root) {
    EXPECT_EQ(dir.read(".vorntal2.dat.saving-nobody"), "another user's");
  }
  const int kept = static_cast<int>(std::size(others)) + 7 + (root ? 1 : 0);
  EXPECT_EQ(dir.others("vorntal2.dat"), kept);

  // Once the save holding it has gone, its file is an orphan too.
  holder.release();
  start();
  EXPECT_EQ(save(inj), 0);
  EXPECT_FALSE(exists(".vorntal2.dat.saving-locked"));
  EXPECT_EQ(dir.others("vorntal2.dat"), kept - 1);
}

}  // namespace
