// msgtool and what is no regular file: nothing but a regular file is read
// by check, show and export or replaced by import -o, and a reader that
// went away is an error line, not a silent death.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/common/data_file.h"
#include "tests/common/temp_dir.h"
#include "tool_run.h"

namespace {

mode_t type_of(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// A folder holding one of each kind of node; a device only where root may
// make one of its own (the null device's numbers), never the machine's.
struct Nodes {
  ScopedTempDir dir;
  int sock = -1;
  bool device = false;
  Nodes() {
    ::mkfifo("fifo", 0600);
    std::filesystem::create_directory("folder");
    sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "sock");
    ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    device = ::geteuid() == 0 && ::mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0;
  }
  ~Nodes() { ::close(sock); }
};

struct Kind {
  const char* name;
  const char* reason;
  mode_t type;
} const kKinds[] = {
    {"fifo", "Not a regular file", S_IFIFO},
    {"folder", "Is a directory", S_IFDIR},
    {"sock", "Not a regular file", S_IFSOCK},
    {"null", "Not a regular file", S_IFCHR},
};

// A FIFO with no writer is refused at once, not waited on for ever.
TEST(MsgtoolNonRegularFiles, ReadOnlyRegularFiles) {
  Nodes n;
  for (const Kind& k : kKinds) {
    if (!n.device && k.type == S_IFCHR) continue;
    for (const char* command : {"check", "show", "export"}) {
      SCOPED_TRACE(std::string(command) + " " + k.name);
      const tool::Result r = tool::run({command, k.name});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string("msgtool: ") + k.name + ": " + k.reason + "\n");
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(type_of(k.name), k.type);
    }
  }
}

TEST(MsgtoolNonRegularFiles, ImportReplacesOnlyARegularFile) {
  Nodes n;
  n.dir.write("in.txt", "hello\n");
  for (const Kind& k : kKinds) {
    if (!n.device && k.type == S_IFCHR) continue;
    SCOPED_TRACE(k.name);
    const tool::Result r = tool::run({"import", "in.txt", "-s", "s", "-p", "P", "-o", k.name});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("msgtool: ") + k.name + ": " + k.reason + "\n");
    EXPECT_EQ(type_of(k.name), k.type);
  }
  // A link to one of them is refused the same way.
  ASSERT_EQ(::symlink("fifo", "link"), 0);
  const tool::Result r = tool::run({"import", "in.txt", "-s", "s", "-p", "P", "-o", "link"});
  EXPECT_EQ(r.err, "msgtool: link: Not a regular file\n");
  EXPECT_EQ(type_of("fifo"), static_cast<mode_t>(S_IFIFO));
  EXPECT_EQ(n.dir.others(""), 5 + (n.device ? 1 : 0)) << "a temporary file was left";
}

// Root writing through a link another user planted: refused, said so.
TEST(MsgtoolNonRegularFiles, ImportRefusesAnotherUsersLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link of another user";
  ScopedTempDir dir;
  dir.write("in.txt", "hello\n");
  dir.write("precious", "root's");
  ASSERT_EQ(::symlink("precious", "out.dat"), 0);
  ASSERT_EQ(::lchown("out.dat", 65534, 65534), 0);
  const tool::Result r = tool::run({"import", "in.txt", "-s", "s", "-p", "P", "-o", "out.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "msgtool: out.dat: A symbolic link of another user, not followed\n");
  EXPECT_EQ(dir.read("precious"), "root's");
}

// Standard output a pipe whose reader has gone: status 1 and a line, for
// show and export, even when msgtool was started with SIGPIPE's default.
TEST(MsgtoolNonRegularFiles, ClosedPipeIsAnErrorLine) {
  ScopedTempDir dir;
  dir.write("vorntal2.dat", data_file("s", "P", std::string(800, 'x')));
  for (const char* command : {"show", "export"}) {
    SCOPED_TRACE(command);
    int out[2], err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    ::close(out[0]);  // the reader is gone before a byte is written
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::close(err[0]);
      ::execl(MSGTOOL_BIN, MSGTOOL_BIN, command, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    std::string text;
    char buf[256];
    for (ssize_t got; (got = ::read(err[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(got));
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(text, "msgtool: standard output: Broken pipe\n");
  }
}

}  // namespace
