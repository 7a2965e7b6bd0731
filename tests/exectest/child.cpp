/*
 * Starts the binary with chosen arguments, output target and resource limits, then gathers what it
 * printed and how it ended. The argument list and descriptors are ready before the fork; the child
 * only sets up its session, descriptors, limits and signals and goes on to execv. The parent
 * drains the pipes until they end or time runs out, then reaps the child, and only then reads an
 * output file back. Two helpers build the expected report text and pick the memory figure out of
 * real output.
 */
#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>

namespace extest {
namespace {

// Generous: only there so that a broken build hangs no test run.
constexpr auto kPatience = std::chrono::seconds(20);

// The pointers borrow from args, which must outlive the result unchanged. execv finds the end by
// the null.
std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(EXECTEST_BIN));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

[[noreturn]] void exec_exectest(std::vector<char*>& argv) {
  // An ignored signal stays ignored across execv, so a test runner that ignores SIGPIPE would
  // otherwise pass that on.
  signal(SIGPIPE, SIG_DFL);  // exectest must see to a closed pipe itself
  execv(EXECTEST_BIN, argv.data());
  _exit(127);
}

void decode_status(int status, Result& r) {
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
}

// Reads fd into text; false at its end.
bool take(int fd, std::string& text) {
  char buf[4096];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) text.append(buf, static_cast<std::size_t>(n));
  return n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN));
}

}  // namespace

std::string slurp(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return text;
  while (take(fd, text)) {
  }
  close(fd);
  return text;
}

Result run(const Launch& launch) {
  Result r;
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return r;
  const std::string file = ::testing::TempDir() + "exectest_out_" + std::to_string(getpid());
  int out_fd = out_pipe[1];
  if (launch.sink == Sink::file) out_fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (launch.sink == Sink::dev_full) out_fd = open("/dev/full", O_WRONLY);
  if (launch.sink == Sink::closed_pipe) close(out_pipe[0]);  // no reader at all
  std::vector<char*> argv = argv_of(launch.args);

  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out_fd, 1);
    dup2(err_pipe[1], 2);
    const rlimit fsize{launch.file_size, launch.file_size};
    const rlimit as{launch.address_space, launch.address_space};
    setrlimit(RLIMIT_FSIZE, &fsize);
    setrlimit(RLIMIT_AS, &as);
    if (launch.file_size != RLIM_INFINITY) signal(SIGXFSZ, SIG_IGN);  // a short write instead
    for (int fd = 3; fd < 64; ++fd) close(fd);
    exec_exectest(argv);
  }
  // The child has its own copies. With a write end still open here, read would never report the
  // end and the loop would last until the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (out_fd != out_pipe[1]) close(out_fd);

  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  const bool read_out = launch.sink == Sink::pipe;
  if (!read_out && launch.sink != Sink::closed_pipe) close(out_pipe[0]);
  // poll skips negative descriptors, so -1 stands both for an output not read here and for a pipe
  // that has ended.
  pollfd fds[2] = {{read_out ? out_pipe[0] : -1, POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* texts[2] = {&r.out, &r.err};
  while ((fds[0].fd >= 0 || fds[1].fd >= 0) && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN: an empty pipe whose writer is gone reports POLLHUP
      // alone.
      if (fds[i].fd >= 0 && fds[i].revents != 0 && !take(fds[i].fd, *texts[i])) {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  if (fds[0].fd >= 0 || fds[1].fd >= 0) {
    r.timed_out = true;
    kill(pid, SIGKILL);
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  decode_status(status, r);
  if (launch.sink == Sink::file) {
    r.out = slurp(file);
    unlink(file.c_str());
  }
  return r;
}

std::string report(std::string_view memory, const std::vector<std::string>& params) {
  std::string s = "This is the first line of a test executable...\r\n\r\n";
  s += "Amount of free memory is " + std::string(memory) + " bytes.\r\n\r\n";
  s += "Number of command line parameters = " + std::to_string(params.size()) + "\r\n";
  for (std::size_t i = 0; i < params.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    // Numbers fill two columns: 3 becomes " 3", 12 stays as it is.
    s += "\tParam " + (n.size() < 2 ? " " + n : n) + ": " + params[i] + "\r\n";
  }
  s += "\r\nWaiting for a keystroke....Got one!\r\n\r\n";
  s += "Below is the last line of this test (what movie is it from?).\r\n";
  s += "End of line.\r\n";
  return s;
}

std::string memory_figure(std::string_view out) {
  constexpr std::string_view kBefore = "Amount of free memory is ";
  const std::size_t at = out.find(kBefore);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + kBefore.size();
  // Stops at the first non-digit, so "is 1024 bytes." gives "1024".
  std::size_t end = start;
  while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
  return std::string(out.substr(start, end - start));
}

}  // namespace extest
