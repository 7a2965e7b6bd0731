#include "msgtool/save_target.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#endif

namespace msgtool {

int save_message_to(const char* path, const mm::Signature& signature, const mm::ExecName& exec_name,
                    const mm::LineTable& lines, int kept_lines) {
#ifdef _WIN32
  // The Windows save keeps its temporary file in the current folder and
  // renames it over the name it is given: it runs in the target's folder,
  // so the rename stays within one folder and one volume.
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  if (*base == 0) return EISDIR;
  if (base != path) {
    static char folder[4096];
    const std::size_t n = static_cast<std::size_t>(base - path);
    if (n >= sizeof folder) return ENAMETOOLONG;
    std::memcpy(folder, path, n);
    folder[n] = 0;
    if (::_chdir(folder) != 0) return errno;
  }
  path = base;
#endif
  // The POSIX save makes its temporary file in the folder of the file it
  // replaces, through links.
  return mm::write_message_file(signature, exec_name, lines, kept_lines, path).error;
}

}  // namespace msgtool
