#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "msgmaker/msgmaker.h"

namespace mm {

namespace {

constexpr uint8_t kBlank = 32;
constexpr int kSignatureField = 40;
constexpr int kExecField = 38;

void low_beep() {
  con::tone_on(250);
  con::wait_ms(55);
  con::tone_off();
}

// Reads up to n bytes, across short reads; returns the count read.
long read_full(int fd, uint8_t* buf, long n) {
  long got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, buf + got, static_cast<size_t>(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += r;
  }
  return got;
}

bool write_full(int fd, const uint8_t* buf, long n) {
  long put = 0;
  while (put < n) {
    const ssize_t w = ::write(fd, buf + put, static_cast<size_t>(n - put));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return false;
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    put += w;
  }
  return true;
}

// A file without write permission counts as read-only, for every user:
// the owner of the machine gets no way around that mark either.
bool is_read_only(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

void load_message() {
  int fd = ::open(kFileName, O_RDWR | O_CLOEXEC);
  struct stat st{};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || is_read_only(st) || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    low_beep();
    return;
  }
  uint8_t header[kHeaderBytes];
  if (read_full(fd, header, kHeaderBytes) < kHeaderBytes) {
    // Too short to hold the text length: nothing is taken from it.
    ::close(fd);
    low_beep();
    return;
  }
  int n = static_cast<int16_t>(header[78] | (header[79] << 8));
  for (int k = 1; k <= kWinHeight; ++k) {
    g.lines[k].len = kWinWidth;
    g.lines[k].chars.fill(kBlank);
  }
  // Only 20 slots exist: text past 800 characters is ignored.
  for (int k = 1; n > 0 && k <= kWinHeight; ++k, n -= kWinWidth) {
    read_full(fd, g.lines[k].chars.data(), n < kWinWidth ? n : kWinWidth);
  }
  ::close(fd);

  // Cell (40, 20) is left alone: writing it would scroll the window.
  con::move_cursor(1, 1);
  g.lines[kWinHeight].truncate(kWinWidth - 1);
  for (int k = 1; k <= kWinHeight; ++k) con::console_write(g.lines[k]);
}

WriteResult write_message_file(const textutil::Str255& signature, const textutil::Str255& exec_name,
                               const LineTable& lines, int kept_lines) {
  // The new content goes to a temporary file beside the old one, which is
  // replaced only once the new one is complete on disk.
  struct stat old{};
  const bool existed = ::stat(kFileName, &old) == 0;
  if (existed && (is_read_only(old) || ::access(kFileName, W_OK) != 0)) return {EACCES};

  char tmp_name[] = ".vorntal2.dat.XXXXXX";
  const int fd = ::mkstemp(tmp_name);
  if (fd < 0) return {errno};

  mode_t mode;
  if (existed) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  uint8_t field[kSignatureField] = {};
  for (int i = 0; i < signature.len && i < kSignatureField; ++i) field[i] = signature.chars[i];
  bool ok = write_full(fd, field, kSignatureField);

  uint8_t name[kExecField] = {};
  for (int i = 0; i < exec_name.len && i < kExecField; ++i) name[i] = exec_name.chars[i];
  ok = ok && write_full(fd, name, kExecField);

  const int n = (kept_lines - 1) * kWinWidth + lines[kept_lines].len;
  const uint8_t length[2] = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF)};
  ok = ok && write_full(fd, length, 2);
  for (int k = 1; ok && k <= kept_lines; ++k) ok = write_full(fd, lines[k].chars.data(), lines[k].len);

  ok = ok && ::fchmod(fd, mode) == 0;
  ok = ok && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp_name, kFileName) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp_name);
    return {err ? err : EIO};
  }
  return {};
}

}  // namespace mm
