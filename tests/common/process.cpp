/*
 * Forks one program for a test, sets it up in the child and either hands back its pid or collects
 * its output and exit status within a time limit. The argument array and the output descriptor are
 * made before fork, and the child then goes through exec_child, which never returns. The child
 * leads a process group or session of its own, so one signal to the negated pid reaches it and
 * what it started there. A pid handed out by start stays unreaped until stop or alive waits for
 * it.
 */
#include "tests/common/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

namespace proc {
namespace {

constexpr uid_t kNobody = 65534;

long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void pause_ms(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// The two pipe sinks give -1: run makes its own pipes, and under start exec_child turns the -1
// into /dev/null. A relative out_file is taken from the parent's folder, not from Launch::dir.
int open_sink(const Launch& l) {
  switch (l.out) {
    case Sink::file: return open(l.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    case Sink::dev_full: return open("/dev/full", O_WRONLY | O_CLOEXEC);
    case Sink::null: return open("/dev/null", O_WRONLY | O_CLOEXEC);
    default: return -1;
  }
}

// In the child, after fork: everything was built before it.
[[noreturn]] void exec_child(const Launch& l, std::vector<char*>& argv, int out_fd, int err_fd) {
  if (l.session) setsid();
  else setpgid(0, 0);
  // Ignored signals and the blocked mask both survive exec, so the test runner's own would
  // otherwise reach the program.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);  // a closed pipe is the program's to see to
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const std::string& e : l.env) {
    const std::size_t eq = e.find('=');
    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  // Comes before in_file is opened, so a relative in_file is looked up in this folder. Exit code
  // 126 means the setup failed, 127 that exec did.
  if (!l.dir.empty() && chdir(l.dir.c_str()) != 0) _exit(126);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);  // dup2 clears the flag on 0-2
  const int in_fd = l.in_file.empty() ? null_fd : open(l.in_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in_fd < 0) _exit(126);
  dup2(in_fd, 0);
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(err_fd >= 0 ? err_fd : null_fd, 2);
  const rlimit fsize{l.file_size, l.file_size};
  const rlimit as{l.address_space, l.address_space};
  setrlimit(RLIMIT_FSIZE, &fsize);
  setrlimit(RLIMIT_AS, &as);
  if (l.file_size != RLIM_INFINITY) signal(SIGXFSZ, SIG_IGN);
  if (l.close_fds)
    for (int fd = 3; fd < 64; ++fd) close(fd);
  // The user id goes last: once it is given up, the process may no longer change its groups.
  if (l.as_nobody && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
    _exit(126);
  execvp(argv[0], argv.data());
  _exit(127);
}

// The pointers borrow from l.argv, which must stay unchanged until exec.
std::vector<char*> argv_of(const Launch& l) {
  std::vector<char*> argv;
  for (const std::string& a : l.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Reads fd into text; false at its end.
bool take(int fd, std::string& text) {
  char buf[4096];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) text.append(buf, static_cast<std::size_t>(n));
  return n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN));
}

void decode(int status, Result& r) {
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
}

}  // namespace

pid_t start(const Launch& launch) {
  if (launch.argv.empty()) return -1;
  std::vector<char*> argv = argv_of(launch);
  const int out_fd = open_sink(launch);
  const pid_t pid = fork();
  if (pid == 0) exec_child(launch, argv, out_fd, -1);
  if (out_fd >= 0) close(out_fd);
  if (pid > 0 && !launch.session) setpgid(pid, pid);
  return pid;
}

Result run(const Launch& launch, int timeout_ms) {
  Result r;
  if (launch.argv.empty()) return r;
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  const bool piped = launch.out == Sink::pipe || launch.out == Sink::closed_pipe;
  if (piped && pipe2(out_pipe, O_CLOEXEC) != 0) return r;
  if (launch.read_err && pipe2(err_pipe, O_CLOEXEC) != 0) return r;
  int out_fd = piped ? out_pipe[1] : open_sink(launch);
  if (launch.out == Sink::closed_pipe) {  // no reader at all
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  std::vector<char*> argv = argv_of(launch);

  const pid_t pid = fork();
  if (pid == 0) exec_child(launch, argv, out_fd, err_pipe[1]);
  // The parent's copies of the write ends must go, or the pipes would never report their end.
  if (out_fd >= 0) close(out_fd);
  if (err_pipe[1] >= 0) close(err_pipe[1]);
  if (pid < 0) {
    for (int fd : {out_pipe[0], err_pipe[0]})
      if (fd >= 0) close(fd);
    return r;
  }
  // Parent and child both set the group, so it exists whichever runs first. A session is left to
  // the child, as setsid fails for a group leader.
  if (!launch.session) setpgid(pid, pid);

  const long end = now_ms() + timeout_ms;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* texts[2] = {&r.out, &r.err};
  while ((fds[0].fd >= 0 || fds[1].fd >= 0) && now_ms() < end) {
    const long left = end - now_ms();
    // Poll skips negative descriptors, so a finished stream drops out. A timeout or an
    // interruption only leads back to the clock.
    if (poll(fds, 2, static_cast<int>(left < 100 ? left : 100)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && fds[i].revents != 0 && !take(fds[i].fd, *texts[i])) {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  // The output ended; the rest of the time for the exit.
  int status = 0;
  for (;;) {
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) return r;
    if (now_ms() >= end) {
      r.timed_out = true;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    pause_ms(5);
  }
  // An exit with 3 gives exit_code 3 and signal 0; a SIGKILL gives exit_code -1 and signal 9.
  decode(status, r);
  if (launch.out == Sink::file) {
    const int fd = open(launch.out_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      while (take(fd, r.out)) {
      }
      close(fd);
    }
  }
  return r;
}

// A program that has ended is reaped by this very call, and its status is lost.
bool alive(pid_t pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  // Up to 100 waits of 20 ms, about two seconds, before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) return;
    pause_ms(20);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace proc
