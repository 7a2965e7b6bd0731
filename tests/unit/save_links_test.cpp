// The save of a data file that is a symbolic link: the file the link names
// is replaced in its own folder and the link stays; what cannot be replaced
// that way is left whole and reported.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "fault_ops.h"
#include "tests/common/data_file.h"
#include "tests/common/temp_dir.h"

namespace {

using faults::Injector;

class SaveLinks : public Editor {
 protected:
  ScopedTempDir dir;
  TempDir shared;  // a folder elsewhere, holding the message the link names

  const std::string kNew = data_file("", "", "hi");

  static mm::WriteResult write_hi() {
    mm::LineTable lines{};
    lines[1].assign("hi");
    return mm::write_message_file(textutil::make_str(""), textutil::make_str(""), lines, 1);
  }
  static std::string link_of(const char* name = "vorntal2.dat") {
    std::error_code ec;
    return std::filesystem::read_symlink(name, ec).string();
  }
  static mode_t mode_of(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
  }
  // Names in folder other than the files the test made.
  static int leftovers(const std::string& folder, int expected) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      (void)e;
      ++n;
    }
    return n - expected;
  }
};

// The file the link names is updated; the link and the file's bits stay
// (set-id bits excepted); no temporary file is left in either folder.
TEST_F(SaveLinks, TheNamedFileIsReplacedAndTheLinkStays) {
  struct Case {
    const char* name;
    std::string link;    // what vorntal2.dat points at
    std::string target;  // the file that ends the chain, from the test folder
    mode_t mode, want;
  } cases[] = {
      {"absolute link", shared.path("msg.dat"), shared.path("msg.dat"), 0640, 0640},
      {"link to a world-writable file", shared.path("msg.dat"), shared.path("msg.dat"), 0666, 0666},
      {"link to a setuid file", shared.path("msg.dat"), shared.path("msg.dat"), 04755, 0755},
      {"relative link into a subfolder", "sub/msg.dat", "sub/msg.dat", 0600, 0600},
      {"link to a link", "hop", shared.path("msg.dat"), 0644, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("sub");
    std::filesystem::remove("hop");
    std::filesystem::remove("vorntal2.dat");
    std::filesystem::create_directory("sub");
    ASSERT_EQ(::symlink(shared.path("msg.dat").c_str(), "hop"), 0);
    shared.write("msg.dat", "old");
    dir.write("sub/msg.dat", "old");
    ASSERT_EQ(::chmod(c.target.c_str(), c.mode), 0);
    ASSERT_EQ(::symlink(c.link.c_str(), "vorntal2.dat"), 0);

    const auto r = write_hi();
    ASSERT_TRUE(r.ok()) << std::strerror(r.error);
    EXPECT_EQ(link_of(), c.link);
    EXPECT_EQ(dir.read("vorntal2.dat"), kNew);  // read through the link
    EXPECT_TRUE(S_ISREG(mode_of(c.target)));
    EXPECT_EQ(mode_of(c.target) & 07777, c.want);
    EXPECT_EQ(leftovers(shared.path(), 1), 0) << "a temporary file was left beside the target";
    EXPECT_EQ(leftovers(".", 3), 0) << "a temporary file was left in the current folder";
  }
}

// A link to a name that does not exist yet creates that file, in its
// folder, with the usual mode; a link into a folder that is not there
// fails as a save into it would.
TEST_F(SaveLinks, DanglingLinkCreatesTheFileItNames) {
  const mode_t old_mask = ::umask(027);
  ASSERT_EQ(::symlink(shared.path("new.dat").c_str(), "vorntal2.dat"), 0);
  const auto r = write_hi();
  ::umask(old_mask);
  ASSERT_TRUE(r.ok()) << std::strerror(r.error);
  EXPECT_EQ(shared.read("new.dat"), kNew);
  EXPECT_EQ(mode_of(shared.path("new.dat")) & 07777, 0640u);
  EXPECT_EQ(link_of(), shared.path("new.dat"));

  std::filesystem::remove("vorntal2.dat");
  ASSERT_EQ(::symlink(shared.path("gone/new.dat").c_str(), "vorntal2.dat"), 0);
  EXPECT_EQ(write_hi().error, ENOENT);
  EXPECT_EQ(link_of(), shared.path("gone/new.dat"));
}

// What a link names and a save must not replace: refused, left as it is,
// the link kept.
TEST_F(SaveLinks, OnlyARegularFileIsReplacedThroughALink) {
  ASSERT_EQ(::mkfifo(shared.path("fifo").c_str(), 0666), 0);
  std::filesystem::create_directory(shared.path("folder"));
  struct Case {
    const char* name;
    std::string link;
    int err;
  } cases[] = {
      {"a device", "/dev/null", mm::kNotRegularFile},
      {"a FIFO", shared.path("fifo"), mm::kNotRegularFile},
      {"a folder", shared.path("folder"), EISDIR},
      {"a loop", "vorntal2.dat", ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("vorntal2.dat");
    ASSERT_EQ(::symlink(c.link.c_str(), "vorntal2.dat"), 0);
    const mode_t before = mode_of(c.link);
    EXPECT_EQ(write_hi().error, c.err);
    EXPECT_EQ(link_of(), c.link);
    EXPECT_EQ(mode_of(c.link), before);
    EXPECT_EQ(leftovers(".", 1), 0);
  }
  EXPECT_TRUE(S_ISFIFO(mode_of(shared.path("fifo"))));
  EXPECT_EQ(leftovers(shared.path(), 2), 0);
}

// Named directly too, only a regular file is replaced: a device, a FIFO,
// a socket or a folder is refused and left as it is.
TEST_F(SaveLinks, OnlyARegularFileIsReplacedNamedDirectly) {
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  std::filesystem::create_directory("folder");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "sock");
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // A device node of its own (the null device's numbers) where root may
  // make one: never the machine's own.
  const bool device = ::geteuid() == 0 && ::mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    const char* name;
    int err;
    bool (*is_kind)(mode_t);
  } cases[] = {
      {"fifo", mm::kNotRegularFile, [](mode_t m) { return S_ISFIFO(m); }},
      {"folder", EISDIR, [](mode_t m) { return S_ISDIR(m); }},
      {"sock", mm::kNotRegularFile, [](mode_t m) { return S_ISSOCK(m); }},
      {"null", mm::kNotRegularFile, [](mode_t m) { return S_ISCHR(m); }},
  };
  mm::LineTable lines{};
  lines[1].assign("hi");
  for (const Case& c : cases) {
    if (!device && std::strcmp(c.name, "null") == 0) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mm::write_message_file(textutil::make_str(""), textutil::make_str(""), lines, 1, c.name).error, c.err);
    EXPECT_TRUE(c.is_kind(mode_of(c.name)));
  }
  ::close(sock);
  EXPECT_EQ(leftovers(".", device ? 4 : 3), 0) << "a temporary file was left";
}

// The chain changed between the save's walk and the system's (another
// link put in its place): refused, nothing written anywhere.
TEST_F(SaveLinks, AChainChangedDuringTheSaveIsRefused) {
  shared.write("msg.dat", "old");
  shared.write("other.dat", "other");
  ASSERT_EQ(::symlink(shared.path("msg.dat").c_str(), "vorntal2.dat"), 0);
  Injector inj;
  inj.before_open = [this](const char*) {
    std::filesystem::remove("vorntal2.dat");
    ::symlink(shared.path("other.dat").c_str(), "vorntal2.dat");
  };
  mm::WriteResult r;
  {
    faults::ScopedFaults swap(inj);
    r = write_hi();
  }
  EXPECT_EQ(r.error, mm::kLinkChanged);
  EXPECT_EQ(shared.read("msg.dat"), "old");
  EXPECT_EQ(shared.read("other.dat"), "other");
  EXPECT_EQ(leftovers(shared.path(), 2), 0);
}

// Root (the only user who can plant a link for another) saves where another
// user made vorntal2.dat a link to a file of root's: in a sticky
// world-writable folder, as /tmp, and in that user's own folder, where the
// kernel itself would follow it. The save refuses with its own error, the
// target and the link stay; root's own link is followed. Run in a child,
// whose current folder is the one under test.
TEST_F(SaveLinks, AnotherUsersLinkIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link of another user";
  constexpr uid_t kNobody = 65534;
  shared.write("precious", "root's own file");
  std::filesystem::create_directory("sticky");
  ::chmod("sticky", 01777);
  std::filesystem::create_directory("users");
  ASSERT_EQ(::chown("users", kNobody, kNobody), 0);
  struct Case {
    const char* name;
    const char* folder;
    uid_t owner;  // of the link
    int err;
  } cases[] = {
      {"another's link in a sticky folder", "sticky", kNobody, mm::kOthersLink},
      {"another's link in that user's folder", "users", kNobody, mm::kOthersLink},
      {"root's own link in a sticky folder", "sticky", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shared.write("precious", "root's own file");
    const std::string link = std::string(c.folder) + "/vorntal2.dat";
    std::filesystem::remove(link);
    ASSERT_EQ(::symlink(shared.path("precious").c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.owner, c.owner), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int err = ::chdir(c.folder) == 0 ? write_hi().error : 99;
      ::_exit(err == c.err ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not the expected error";
    EXPECT_EQ(shared.read("precious"), c.err == 0 ? kNew : "root's own file");
    EXPECT_EQ(link_of(link.c_str()), shared.path("precious"));
    EXPECT_EQ(leftovers(c.folder, 1), 0);
  }
  EXPECT_EQ(leftovers(shared.path(), 1), 0);
}

// A plain user (nobody, when the tests run as root) never follows a link
// root made, even to a file that user may write.
TEST_F(SaveLinks, APlainUserDoesNotFollowRootsLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link of another user";
  ::chmod(dir.path().c_str(), 0777);
  shared.write("open", "old");
  ::chmod(shared.path("open").c_str(), 0666);
  ::chmod(shared.path().c_str(), 0777);
  ASSERT_EQ(::symlink(shared.path("open").c_str(), "vorntal2.dat"), 0);
  const int refused = faults::as_plain_user([] { return write_hi().error == mm::kOthersLink ? 0 : 1; });
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(shared.path().c_str(), 0755);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(shared.read("open"), "old");
}

// The target's folder cannot take the temporary file: the dialogue gives
// its error line and status 1; the target and the link stay as they were.
TEST_F(SaveLinks, FolderOfTheTargetThatCannotTakeTheTemporaryFile) {
  shared.write("msg.dat", "old");
  ASSERT_EQ(::symlink(shared.path("msg.dat").c_str(), "vorntal2.dat"), 0);
  put_row(1, "hi");
  fake::ext(fake::F10);
  mm::editing_loop();
  fake::type("1\r\r\r");
  Injector inj;
  // Root writes into any folder: the refusal is made where it would come.
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    inj.fail = [](faults::Op op, int) { return op == faults::kMakeTemp ? EACCES : 0; };
  } else {
    ::chmod(shared.path().c_str(), 0555);
  }
  int status;
  {
    faults::ScopedFaults swap(inj);
    status = mm::save_dialogue();
  }
  ::chmod(shared.path().c_str(), 0755);
  EXPECT_EQ(status, 1);
  std::string last;
  for (int r = 25; r >= 1 && last.empty(); --r) last = screen_line(r);
  EXPECT_EQ(last, std::string("Could not write vorntal2.dat: ") + std::strerror(EACCES));
  EXPECT_EQ(shared.read("msg.dat"), "old");
  EXPECT_EQ(link_of(), shared.path("msg.dat"));
  EXPECT_EQ(leftovers(shared.path(), 1), 0);
  EXPECT_EQ(leftovers(".", 1), 0);
}

// A save killed in the target's folder left its temporary file there; the
// next save through the link removes it.
TEST_F(SaveLinks, StaleTemporaryFileBesideTheTargetIsRemoved) {
  shared.write("msg.dat", "old");
  shared.write(".vorntal2.dat.saving-AbC123", "half a save");
  ASSERT_EQ(::symlink(shared.path("msg.dat").c_str(), "vorntal2.dat"), 0);
  ASSERT_TRUE(write_hi().ok());
  EXPECT_EQ(shared.read("msg.dat"), kNew);
  EXPECT_EQ(leftovers(shared.path(), 1), 0);
}

}  // namespace
