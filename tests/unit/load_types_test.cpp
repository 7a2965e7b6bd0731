// F5 on something other than a regular file: never opened, the low beep,
// nothing else; a FIFO's waiting writer stays waiting.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "editor_fixture.h"
#include "fault_ops.h"
#include "tests/common/data_file.h"
#include "tests/common/temp_dir.h"

namespace {

using faults::Injector;

class LoadTypes : public Editor {
 protected:
  ScopedTempDir dir;

  void fill_window(char c) {
    for (int y = 1; y <= 20; ++y) put_row(y, std::string(40, c));
  }
  // F5 with the load's opens counted; the number of opens.
  int load(Injector& inj) {
    faults::ScopedFaults swap(inj);
    fake::ext(fake::F5);
    run();
    return inj.calls[faults::kOpen];
  }
};

TEST_F(LoadTypes, OnlyARegularFileIsOpened) {
  TempDir elsewhere;
  elsewhere.write("msg.dat", data_file("", "", "linked"));
  struct Case {
    const char* name;
    std::function<void()> make;
    bool loads;
  } cases[] = {
      {"a regular file", [&] { dir.write("vorntal2.dat", data_file("", "", "plain")); }, true},
      {"a link to a regular file", [&] { ::symlink(elsewhere.path("msg.dat").c_str(), "vorntal2.dat"); }, true},
      {"a link to /dev/null", [] { ::symlink("/dev/null", "vorntal2.dat"); }, false},
      {"a link to a terminal", [] { ::symlink("/dev/tty", "vorntal2.dat"); }, false},
      {"a FIFO", [] { ::mkfifo("vorntal2.dat", 0666); }, false},
      {"a folder", [] { std::filesystem::create_directory("vorntal2.dat"); }, false},
      {"a dangling link", [&] { ::symlink(elsewhere.path("none").c_str(), "vorntal2.dat"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    std::filesystem::remove_all("vorntal2.dat");
    c.make();
    fill_window('.');
    Injector inj;
    EXPECT_EQ(load(inj), c.loads ? 1 : 0);
    EXPECT_EQ(beeps(250), c.loads ? 0 : 1);
    EXPECT_EQ(row(1), c.loads ? pad(std::string(c.name) == "a regular file" ? "plain" : "linked")
                              : pad(std::string(40, '.')));
  }
}

// The file changed between the look and the open: what was opened is not
// what was looked at, and is refused as a file that cannot be opened.
TEST_F(LoadTypes, AFileSwappedBeforeTheOpenIsRefused) {
  dir.write("vorntal2.dat", data_file("", "", "looked at"));
  dir.write("other", data_file("", "", "swapped in"));
  fill_window('.');
  Injector inj;
  inj.before_open = [](const char* name) { ::rename("other", name); };
  EXPECT_EQ(load(inj), 1);
  EXPECT_EQ(beeps(250), 1);
  EXPECT_EQ(row(1), pad(std::string(40, '.')));
}

// A writer blocked opening the FIFO would be released by any open for
// reading: F5 must leave it blocked.
TEST_F(LoadTypes, AWriterWaitingOnAFifoStaysWaiting) {
  ASSERT_EQ(::mkfifo("vorntal2.dat", 0666), 0);
  int ready[2], opened[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(opened), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(ready[0]);
    ::close(opened[0]);
    (void)!::write(ready[1], "r", 1);
    const int fd = ::open("vorntal2.dat", O_WRONLY);  // blocks until a reader comes
    (void)!::write(opened[1], fd >= 0 ? "o" : "e", 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(opened[1]);
  char b;
  ASSERT_EQ(::read(ready[0], &b, 1), 1);
  // Blocked in its open once it sleeps (nothing else it does sleeps); a
  // generous limit only guards against a hang.
  const std::string stat_path = "/proc/" + std::to_string(writer) + "/stat";
  for (int i = 0; i < 5000; ++i) {
    std::ifstream in(stat_path);
    std::string pid, comm, state;
    in >> pid >> comm >> state;
    if (state == "S" || !in) break;
    ::usleep(1000);
  }

  fill_window('.');
  Injector inj;
  EXPECT_EQ(load(inj), 0);
  EXPECT_EQ(beeps(250), 1);
  // A released writer tells at once; a still blocked one never does.
  pollfd p{opened[0], POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 200), 0) << "the writer was released";
  int status = 0;
  EXPECT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the writer ended";

  ::kill(writer, SIGKILL);
  ::waitpid(writer, &status, 0);
  ::close(ready[0]);
  ::close(opened[0]);
}

}  // namespace
