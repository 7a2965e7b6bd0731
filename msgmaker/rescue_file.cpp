// The rescue: the message kept in a new file when the terminal goes away.
// An earlier rescue is never replaced, and a folder that cannot take the
// file passes it on to the next place.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "msgmaker/file_ops.h"
#include "msgmaker/file_place.h"
#include "msgmaker/message_codec.h"
#include "msgmaker/msgmaker.h"

namespace mm {

namespace {

// The numbers tried after the plain name, in each place.
constexpr int kMaxNumber = 999;
// The longest file name most file systems take.
constexpr int kNameMax = 255;

struct Content {
  const Signature& signature;
  const ExecName& exec_name;
  const LineTable& lines;
  int kept_lines;
};

// Writes a file that did not exist: 0, EEXIST when the name is taken (by
// anything, a link included), or the error that stopped it, the file then
// removed again.
int write_new_file(const char* name, const char* folder, mode_t mode, const Content& c) {
  int fd;
  do fd = file_ops->create(name, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  bool ok = encode_message_file(c.signature, c.exec_name, c.lines, c.kept_lines,
                                [&](const uint8_t* data, long n) { return write_full(fd, data, n); });
  ok = ok && retry_eintr([&] { return file_ops->fchmod(fd, mode); }) == 0;
  ok = ok && retry_eintr([&] { return file_ops->fsync(fd); }) == 0;
  int err = ok ? 0 : errno;
  if (file_ops->close(fd) != 0 && errno != EINTR && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    retry_eintr([&] { return file_ops->unlink(name); });
    return err != 0 ? err : EIO;
  }
  // The file is whole; a folder that cannot be synced still holds it.
  sync_dir(folder);
  return 0;
}

// The first free one of base, base.1, base.2, ... in folder: 0 with its
// path in out, or why the folder could not take it.
int write_in(const char* folder, const char* base, mode_t mode, const Content& c, char* out, std::size_t cap) {
  for (int n = 0; n <= kMaxNumber; ++n) {
    char name[kNameMax + 1];
    if (n == 0) std::snprintf(name, sizeof name, "%s", base);
    else std::snprintf(name, sizeof name, "%s.%d", base, n);
    if (std::strcmp(folder, ".") == 0) std::snprintf(out, cap, "%s", name);
    else if (!join_path(folder, name, out, cap)) return ENAMETOOLONG;
    const int err = write_new_file(out, folder, mode, c);
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

// kSaveName, "-" and the current folder, each '/' written as '-' and every
// byte but letters, digits, '.' and '_' as %XX, so that the name says where
// the message was written. Of a folder too long for one name, its end.
void name_from_here(char* out, std::size_t cap) {
  char here[kPathMax];
  char escaped[4 * kPathMax];
  std::size_t len = 0;
  if (::getcwd(here, sizeof here) == nullptr) std::snprintf(here, sizeof here, "/unknown-folder");
  const char* p = here[0] == '/' && here[1] != '\0' ? here + 1 : here;
  for (; *p != '\0'; ++p) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                       ch == '.' || ch == '_';
    if (ch == '/' && p != here) escaped[len++] = '-';
    else if (plain) escaped[len++] = static_cast<char>(ch);
    else len += static_cast<std::size_t>(std::snprintf(escaped + len, 4, "%%%02X", ch));
  }
  escaped[len] = '\0';
  // Room for the name, "-" and a number.
  const std::size_t room = kNameMax - (sizeof kSaveName - 1) - 1 - 4;
  const char* tail = escaped;
  if (len > room) {
    std::size_t from = len - room;
    // Not inside a %XX.
    if (escaped[from - 1] == '%') from += 2;
    else if (from >= 2 && escaped[from - 2] == '%') from += 1;
    tail = escaped + from;
  }
  std::snprintf(out, cap, "%s-%s", kSaveName, tail);
}

}  // namespace

RescueResult write_rescue_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                               int kept_lines) {
  const Content c{signature, exec_name, lines, kept_lines};
  RescueResult r;
  // The mode of the data file when it is a regular file: the rescue is as
  // private as the message it stands in for.
  struct stat data{};
  const bool regular = ::lstat(kFileName, &data) == 0 && S_ISREG(data.st_mode);
  const mode_t mode = new_file_mode(regular ? &data : nullptr);

  r.error = write_in(".", kSaveName, mode, c, r.path, sizeof r.path);
  if (r.ok()) return r;

  char named[kNameMax + 1];
  name_from_here(named, sizeof named);
  if (const char* home = file_ops->home_dir()) {
    r.error = write_in(home, named, mode, c, r.path, sizeof r.path);
    if (r.ok()) return r;
  }
  // Others may read the temporary folder: only the user reads the file.
  if (const char* temp = file_ops->temp_dir()) {
    r.error = write_in(temp, named, 0600, c, r.path, sizeof r.path);
    if (r.ok()) return r;
  }
  r.path[0] = '\0';
  return r;
}

}  // namespace mm
