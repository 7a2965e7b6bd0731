// The rescue: the message kept in a new file when the terminal goes away.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "datafile/file_place.h"

namespace mm {

namespace {

// The numbers tried after the plain name, in each place.
constexpr int kMaxNumber = 999;
// The longest file name most file systems take.
constexpr int kNameMax = 255;
// What link() answers on a file system without hard links.
constexpr int kNoLinks[] = {EPERM, ENOTSUP, EOPNOTSUPP, ENOSYS, EMLINK};

// For a file system without hard links: the name itself created new and
// written. 0, EEXIST when it is taken, or the error (the file removed again).
int write_direct(const char* name, mode_t mode, const Content& c) {
  const int fd = retry_eintr([&] { return file_ops->create(name, 0600); });
  if (fd < 0) return errno;
  int err = write_content(fd, mode, nullptr, c);
  if (file_ops->close(fd) != 0 && errno != EINTR && err == 0) err = errno;
  if (err != 0) retry_eintr([&] { return file_ops->unlink(name); });
  return err;
}

// The first free one of base, base.1, ... (shared: base and a random part) in folder: 0 with its path in out, or why
// the folder could not take it. Written whole under a temporary name, then linked to the free name: link() takes a
// name only nobody has and never follows a link, so a rescue never holds part of a message.
int write_in(const char* folder, const char* base, bool shared, mode_t mode, const Content& c, char* out,
             std::size_t cap) {
  char tmp[kPathMax];
  const int fd = create_temp(folder, tmp, sizeof tmp);
  if (fd < 0) return errno;
  const int written = write_content(fd, mode, nullptr, c);
  int err = written != 0 ? written : EEXIST;  // EEXIST while the names tried are taken
  bool direct = false;
  for (int n = 0; written == 0 && err == EEXIST && n <= kMaxNumber; ++n) {
    char name[kNameMax + 1];
    if (shared) std::snprintf(name, sizeof name, "%s.%s", base, random_part().data());
    else if (n == 0) std::snprintf(name, sizeof name, "%s", base);
    else std::snprintf(name, sizeof name, "%s.%d", base, n);
    if (!join_path(folder, name, out, cap)) {
      err = ENAMETOOLONG;
      break;
    }
    if (!direct) {
      err = retry_eintr([&] { return file_ops->link(tmp, out); }) == 0 ? 0 : errno;
      direct = std::find(std::begin(kNoLinks), std::end(kNoLinks), err) != std::end(kNoLinks);
    }
    if (direct) err = write_direct(out, mode, c);
  }
  retry_eintr([&] { return file_ops->unlink(tmp); });
  file_ops->close(fd);
  // The file is whole; a folder that cannot be synced still holds it.
  if (err == 0) sync_dir(folder);
  return err;
}

// kSaveName, "-" and the current folder, '/' as '-' and every byte but
// letters, digits, '.' and '_' as %XX; of a folder too long, its end.
void name_from_here(char* out, std::size_t cap) {
  char here[kPathMax];
  char escaped[4 * kPathMax];
  std::size_t len = 0;
  if (::getcwd(here, sizeof here) == nullptr) std::snprintf(here, sizeof here, "/unknown-folder");
  for (const char* p = here[0] == '/' && here[1] != '\0' ? here + 1 : here; *p != '\0'; ++p) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    if (ch == '/' && p != here) escaped[len++] = '-';
    else if (std::strchr(kNameLetters, ch) != nullptr || ch == '.' || ch == '_') escaped[len++] = static_cast<char>(ch);
    else len += static_cast<std::size_t>(std::snprintf(escaped + len, 4, "%%%02X", ch));
  }
  escaped[len] = '\0';
  // Room for the name, "-" and a number or the random part.
  const std::size_t room = kNameMax - (sizeof kSaveName - 1) - 1 - 7;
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
  // The rescue is as private as the message it stands in for.
  struct stat data{};
  const bool exists = ::lstat(kFileName, &data) == 0;
  mode_t mode = new_file_mode(exists ? &data : nullptr);
  if (exists && S_ISLNK(data.st_mode)) {
    char end[kPathMax];
    struct stat st{};
    const bool known = follow_links(kFileName, end, sizeof end) == 0 && ::lstat(end, &st) == 0 && S_ISREG(st.st_mode);
    mode = known ? new_file_mode(&st) : 0600;
  }

  r.error = write_in(".", kSaveName, false, mode, c, r.path, sizeof r.path);
  if (r.ok()) return r;
  // Only now the folder's name and the user's folders: asking for the home folder may wait on a network.
  char named[kNameMax + 1];
  name_from_here(named, sizeof named);
  for (const bool shared : {false, true}) {
    // Others may read the temporary folder (shared): only the user reads the file there.
    const char* folder = shared ? file_ops->temp_dir() : file_ops->home_dir();
    if (folder == nullptr) continue;
    r.error = write_in(folder, named, shared, shared ? 0600 : mode, c, r.path, sizeof r.path);
    if (r.ok()) return r;
  }
  r.path[0] = '\0';
  return r;
}

}  // namespace mm
