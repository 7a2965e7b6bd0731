/*
 * Wraps the file operations of the save and load so that a test can count, watch, fail or shorten
 * them. While a ScopedFaults lives, mm::file_ops points to the table here, and each counted call
 * goes through enter(), which may give an errno, then the real operation, then leave(). All of
 * them share the one Injector behind g_inj, which must outlive the ScopedFaults. Two helpers at
 * the end run and reap child processes.
 */
#include "fault_ops.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>

namespace faults {

namespace {

Injector* g_inj = nullptr;

// Counts the call and returns the errno it is to fail with, or 0.
int enter(Op op) {
  Injector& in = *g_inj;
  const int nth = ++in.calls[op];
  ++in.total;
  in.order.push_back(op);
  if (in.before) in.before(in.total);
  return in.fail ? in.fail(op, nth) : 0;
}

template <typename R>
R leave(R r) {
  if (g_inj->after) {
    // The hook may make system calls of its own, and the caller still has to see the errno of the
    // wrapped operation.
    const int saved = errno;
    g_inj->after(g_inj->total);
    errno = saved;
  }
  return r;
}

int fail_with(int err) {
  errno = err;
  return leave(-1);
}

int f_make_temp(char* name) {
  // Noted before the call because mkstemp overwrites the X's in name; the record keeps the
  // template, even for a call that fails.
  g_inj->created.emplace_back(name);
  if (const int e = enter(kMakeTemp)) return fail_with(e);
  return leave(::mkstemp(name));
}
ssize_t f_write(int fd, const void* buf, size_t n) {
  if (const int e = enter(kWrite)) return fail_with(e);
  if (g_inj->write_nothing) return leave<ssize_t>(0);
  // With short_write 3, a write of 10 bytes passes 3 and returns 3, leaving the caller to send the
  // other 7.
  if (g_inj->short_write != 0 && n > g_inj->short_write) n = g_inj->short_write;
  return leave(::write(fd, buf, n));
}
int f_fchmod(int fd, mode_t mode) {
  if (const int e = enter(kFchmod)) return fail_with(e);
  return leave(::fchmod(fd, mode));
}
int f_fsync(int fd) {
  if (const int e = enter(kFsync)) return fail_with(e);
  return leave(::fsync(fd));
}
int f_close(int fd) {
  if (const int e = enter(kClose)) {
    ::close(fd);
    // errno is set after the real close, so the injected error is the one reported.
    return fail_with(e);
  }
  return leave(::close(fd));
}
int f_rename(const char* from, const char* to) {
  if (const int e = enter(kRename)) return fail_with(e);
  return leave(::rename(from, to));
}
int f_unlink(const char* name) {
  if (const int e = enter(kUnlink)) return fail_with(e);
  return leave(::unlink(name));
}
int f_open_dir(const char* name) {
  if (const int e = enter(kOpenDir)) return fail_with(e);
  return leave(mm::kSystemFileOps.open_dir(name));
}

int f_create(const char* name, mode_t mode) {
  g_inj->created.emplace_back(name);
  if (const int e = enter(kCreate)) return fail_with(e);
  return leave(mm::kSystemFileOps.create(name, mode));
}
int f_link(const char* from, const char* to) {
  if (const int e = enter(kLink)) return fail_with(e);
  return leave(::link(from, to));
}
const char* f_home_dir() { return g_inj->home; }
const char* f_temp_dir() { return g_inj->temp; }
int f_open_file(const char* name, int flags) {
  if (g_inj->before_open) g_inj->before_open(name);
  if (const int e = enter(kOpen)) return fail_with(e);
  return leave(mm::kSystemFileOps.open_file(name, flags));
}

// Filled by position, so the order must follow the fields of mm::FileOps; it is not the order of
// Op.
const mm::FileOps kFaultOps = {f_make_temp, f_write,  f_fchmod,   f_fsync,   f_close,   f_rename,
                               f_unlink,    f_open_dir, f_create, f_home_dir, f_temp_dir, f_open_file, f_link};

}  // namespace

const char* op_name(Op op) {
  static const char* const names[kOps] = {"mkstemp", "write", "fchmod", "fsync", "close", "rename", "unlink", "open dir", "create", "open", "link"};
  return names[op];
}

ScopedFaults::ScopedFaults(Injector& injector) {
  g_inj = &injector;
  mm::file_ops = &kFaultOps;
}

ScopedFaults::~ScopedFaults() {
  mm::file_ops = &mm::kSystemFileOps;
  g_inj = nullptr;
}

int signal_and_reap(pid_t pid, int sig, long delay_us) {
  if (sig) {
    // 1500000 microseconds become 1 s and 500000000 ns; an interrupted sleep leaves the remainder
    // in ts and goes on with it.
    timespec ts{delay_us / 1000000, (delay_us % 1000000) * 1000};
    while (::nanosleep(&ts, &ts) != 0) {}
    ::kill(pid, sig);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {}
  return status;
}

int as_plain_user(const std::function<int()>& body) {
  constexpr uid_t kNobody = 65534;
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The user is changed last, since without root the process could no longer change its groups.
    // Status 255 is kept for a failure here; body's result is cut to 0 to 127 and cannot collide
    // with it.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(255);
    ::_exit(body() & 0x7F);
  }
  const int status = signal_and_reap(pid, 0, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

}  // namespace faults
