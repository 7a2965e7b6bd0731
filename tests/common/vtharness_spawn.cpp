// The harness's child: the program started on the pseudo-terminal's other
// side, as a job of its own where asked, with the environment, the start
// modes and the typed-ahead bytes set up before it runs; and the terminal
// modes and process states the tests compare.
#include "tests/common/vtharness.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

extern char** environ;

namespace harness {
namespace {

// Sets KEY=VALUE in env, replacing an entry with the same key.
void put_env(std::vector<std::string>& env, const std::string& entry) {
  const auto eq = entry.find('=');
  const std::string prefix = entry.substr(0, eq == std::string::npos ? entry.size() : eq + 1);
  for (auto& e : env) {
    if (e.compare(0, prefix.size(), prefix) == 0) {
      e = entry;
      return;
    }
  }
  env.push_back(entry);
}

}  // namespace

bool Term::spawn(const std::vector<std::string>& argv, const std::string& cwd,
                 const std::vector<std::string>& extra_env) {
  if (pid_ > 0 || argv.empty()) return false;

  std::string home = cwd;
  if (home.empty()) {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) == nullptr) return false;
    home = buf;
  }
  std::vector<std::string> env = {"TERM=xterm", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                  "HOME=" + home};
  for (const auto& e : extra_env) put_env(env, e);

  // Everything the child needs is built before fork.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const char* dir = cwd.empty() ? nullptr : cwd.c_str();
  const char* stdin_path = stdin_path_.empty() ? nullptr : stdin_path_.c_str();

  // The child reports a failed chdir/exec through this pipe; a successful
  // exec closes it empty. It waits at the gate until the parent has set and
  // read the terminal's modes, and a job's parent reports the job's pid.
  int err_pipe[2], gate[2], job_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return false;
  if (pipe2(gate, O_CLOEXEC) != 0 || pipe2(job_pipe, O_CLOEXEC) != 0) {
    close(err_pipe[0]);
    close(err_pipe[1]);
    return false;
  }
  const bool as_job = as_job_;

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(cols_);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, set_start_modes_ ? &start_modes_ : nullptr, &ws);
  if (pid < 0) {
    for (int fd : {err_pipe[0], err_pipe[1], gate[0], gate[1], job_pipe[0], job_pipe[1]}) close(fd);
    return false;
  }
  if (pid == 0) {
    close(err_pipe[0]);
    close(gate[1]);
    close(job_pipe[0]);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    char go;
    while (read(gate[0], &go, 1) < 0 && errno == EINTR) {
    }
    pid_t job = 0;
    if (as_job) job = fork();
    if (as_job && job != 0) {
      // The job's parent: it stays, so the job's group is not orphaned, and
      // ends with the job's status, a hang-up included: it outlives it.
      signal(SIGHUP, SIG_IGN);
      close(err_pipe[1]);
      if (write(job_pipe[1], &job, sizeof job) != sizeof job) _exit(126);
      int st = 0;
      pid_t r;
      while ((r = waitpid(job, &st, WUNTRACED)) == job && WIFSTOPPED(st)) {
      }
      if (r != job) _exit(126);
      _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
    }
    if (as_job) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(0, getpid());
      signal(SIGTTOU, SIG_DFL);
    }
    int err = 0;
    if (stdin_path != nullptr) {
      const int in = open(stdin_path, O_RDONLY);
      if (in < 0 || dup2(in, 0) < 0) err = errno;
      if (in > 0) close(in);
    }
    if (err == 0 && dir != nullptr && chdir(dir) != 0) err = errno;
    if (err == 0) {
      environ = envp.data();
      execvp(args[0], args.data());
      err = errno;
    }
    if (write(err_pipe[1], &err, sizeof err) < 0) {
      // nothing more to do: the parent then sees a plain exit 127
    }
    _exit(127);
  }

  close(err_pipe[1]);
  close(gate[0]);
  close(job_pipe[1]);
  if (const char* name = ptsname(master)) slave_name_ = name;
  master_ = master;
  if (hold_ && !slave_name_.empty()) slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  slave_modes(modes_at_start_);
  for (std::size_t done = 0; done < type_ahead_.size();) {
    const ssize_t n = write(master, type_ahead_.data() + done, type_ahead_.size() - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  close(gate[1]);
  pid_t job = pid;
  if (as_job && read(job_pipe[0], &job, sizeof job) != sizeof job) job = -1;
  close(job_pipe[0]);
  int child_err = 0;
  ssize_t n;
  do {
    n = read(err_pipe[0], &child_err, sizeof child_err);
  } while (n < 0 && errno == EINTR);
  close(err_pipe[0]);

  if (n > 0 || job < 0) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    close(master);
    master_ = -1;
    return false;
  }
  pid_ = pid;
  job_ = job;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

void Term::start_modes(const termios& modes) {
  start_modes_ = modes;
  set_start_modes_ = true;
}

termios default_modes() {
  termios m{};
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    tcgetattr(slave, &m);
    close(master);
    close(slave);
  }
  return m;
}

std::string mode_differences(const termios& want, const termios& got) {
  std::string s;
  auto field = [&s](const std::string& name, unsigned long a, unsigned long b) {
    if (a == b) return;
    char line[96];
    std::snprintf(line, sizeof line, "%s: %lx -> %lx\n", name.c_str(), a, b);
    s += line;
  };
  field("c_iflag", want.c_iflag, got.c_iflag);
  field("c_oflag", want.c_oflag, got.c_oflag);
  field("c_cflag", want.c_cflag, got.c_cflag);
  field("c_lflag", want.c_lflag, got.c_lflag);
  field("c_line", want.c_line, got.c_line);
  for (std::size_t i = 0; i < NCCS; ++i) field("c_cc[" + std::to_string(i) + "]", want.c_cc[i], got.c_cc[i]);
  field("ispeed", cfgetispeed(&want), cfgetispeed(&got));
  field("ospeed", cfgetospeed(&want), cfgetospeed(&got));
  return s;
}

bool stopped(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::string stat;
  if (FILE* f = std::fopen(path, "r")) {
    char buf[512];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    stat.assign(buf, n);
    std::fclose(f);
  }
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'T';
}

}  // namespace harness
