#include "msgtool/save_target.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#define chdir _chdir
#else
#include <unistd.h>
#endif

namespace msgtool {

namespace {

bool is_separator(char c) {
#ifdef _WIN32
  if (c == '\\' || c == ':') return true;
#endif
  return c == '/';
}

}  // namespace

int save_message_to(const char* path, const mm::Signature& signature, const mm::ExecName& exec_name,
                    const mm::LineTable& lines, int kept_lines) {
  // The save keeps its temporary file in the current folder and renames it
  // over the name it is given: it runs in the target's folder, so the
  // rename stays within one folder and one file system.
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (is_separator(*p)) base = p + 1;
  if (*base == 0) return EISDIR;
  if (base != path) {
    static char folder[4096];
    const std::size_t n = static_cast<std::size_t>(base - path);
    if (n >= sizeof folder) return ENAMETOOLONG;
    std::memcpy(folder, path, n);
    folder[n] = 0;
    if (::chdir(folder) != 0) return errno;
  }
  return mm::write_message_file(signature, exec_name, lines, kept_lines, base).error;
}

}  // namespace msgtool
