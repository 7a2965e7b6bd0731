#include "datafile/check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mm {

namespace {

template <std::size_t Cap>
void take_field(const FileBytes& f, std::size_t offset, textutil::PString<Cap>& out) {
  out.len = 0;
  for (std::size_t i = offset; i < offset + Cap && i < f.size && f.data[i] != 0; ++i) out.push_back(f.data[i]);
}

// A field of the save holds its text and zero bytes after it, nothing else.
bool field_tail_clean(const FileBytes& f, std::size_t offset, std::size_t width, std::size_t text_len) {
  return std::all_of(f.data + offset + text_len, f.data + offset + width, [](uint8_t b) { return b == 0; });
}

// Whether a save could have written the file: the lines as F5 takes them, kept by the save's rule, encoded again and
// compared. The save kept the row after the last whole one (empty when the text ends on a row's end), row 20 at most.
bool written_by_save(const FileBytes& f, const Contents& c) {
  LineTable lines = c.lines;
  const int kept = keep_lines(lines, std::min(c.text_length / kLineWidth + 1, kLineCount));
  std::size_t at = 0;
  const bool same = encode_message_file(c.signature, c.exec_name, lines, kept, [&](const uint8_t* data, long n) {
    const auto count = static_cast<std::size_t>(n);
    const bool match = at + count <= f.size && std::memcmp(f.data + at, data, count) == 0;
    at += count;
    return match;
  });
  return same && at == f.size;
}

#ifndef _WIN32
// Opens path into fp: 0, the error, or kNotRegularFile. With regular_only the type is looked at before the open (which
// waits for nothing, takes no terminal) and after: a FIFO with no writer would wait for ever, a device may do anything.
int open_to_read(const char* path, bool regular_only, std::FILE*& fp) {
  struct stat before{};
  if (regular_only && ::stat(path, &before) != 0) return errno;
  if (regular_only && !S_ISREG(before.st_mode)) return S_ISDIR(before.st_mode) ? EISDIR : kNotRegularFile;
  const int fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  if (fd < 0) return errno;
  if (regular_only) {
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != before.st_dev || st.st_ino != before.st_ino) {
      ::close(fd);
      return kNotRegularFile;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  fp = ::fdopen(fd, "rb");
  if (fp != nullptr) return 0;
  const int err = errno;
  ::close(fd);
  return err;
}
#endif

}  // namespace

int read_file_bytes(const char* path, FileBytes& out, bool regular_only) {
  const bool std_in = path[0] == '-' && path[1] == 0;
#ifdef _WIN32
  if (std_in) _setmode(_fileno(stdin), _O_BINARY);
  // A UTF-8 name, opened through the wide-character call: no code page.
  wchar_t wide[4096];
  if (!std_in && !widen_path(path, wide, 4096)) return ENOENT;
  std::FILE* fp = std_in ? stdin : _wfopen(wide, L"rb");
  if (fp == nullptr) return errno;
  if (!std_in && regular_only && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(fp)))) != FILE_TYPE_DISK) {
    std::fclose(fp);
    return kNotRegularFile;
  }
#else
  std::FILE* fp = stdin;
  if (const int err = std_in ? 0 : open_to_read(path, regular_only, fp)) return err;
#endif
  out.size = std::fread(out.data, 1, kReadCap, fp);
  out.more = out.size == kReadCap && std::fgetc(fp) != EOF;
  const int err = std::ferror(fp) ? (errno != 0 ? errno : EIO) : 0;
  if (!std_in) std::fclose(fp);
  return err;
}

void decode_contents(const FileBytes& f, Contents& c) {
  take_field(f, 0, c.signature);
  take_field(f, kSignatureSize, c.exec_name);
  c.text_length = f.size >= kHeaderBytes ? header_text_length(f.data) : 0;
  c.rows = (decode_message_text(f.data, f.size, c.lines) + kLineWidth - 1) / kLineWidth;
}

bool load_fault(const FileBytes& f, const Contents& c, Fault& out) {
  const std::size_t n = c.text_length > 0 ? static_cast<std::size_t>(c.text_length) : 0;
  const std::size_t text_bytes = f.size >= kHeaderBytes ? f.size - kHeaderBytes : 0;
  if (f.size < kHeaderBytes)
    std::snprintf(out.reason, sizeof out.reason, "%d byte%s, shorter than the %d-byte header", static_cast<int>(f.size),
                  f.size == 1 ? "" : "s", kHeaderBytes);
  else if (c.text_length < 0)
    std::snprintf(out.reason, sizeof out.reason, "the text length %d is negative", c.text_length);
  else if (c.text_length > kMaxText)
    std::snprintf(out.reason, sizeof out.reason, "the text length %d is over %d", c.text_length, kMaxText);
  else if (text_bytes < n)
    std::snprintf(out.reason, sizeof out.reason, "the text length is %d, but the file holds only %d characters",
                  c.text_length, static_cast<int>(text_bytes));
  else if (text_bytes > n || f.more)
    std::snprintf(out.reason, sizeof out.reason, "%s%d bytes after the %d characters of text", f.more ? "over " : "",
                  static_cast<int>(text_bytes - n), c.text_length);
  else
    return false;
  return true;
}

bool check_fault(const FileBytes& f, const Contents& c, Fault& out) {
  if (load_fault(f, c, out)) return true;
  const char* what = nullptr;
  const ExecName& name = c.exec_name;
  if (!field_tail_clean(f, 0, kSignatureSize, c.signature.len))
    what = "the signature field holds bytes after the zero that ends it";
  else if (!field_tail_clean(f, kSignatureSize, kExecNameSize, name.len))
    what = "the program name field holds bytes after the zero that ends it";
  else if (textutil::str_upper(name) != textutil::Str255(name))
    what = "the program name has a lower-case letter";
  else if (textutil::trim(name) != textutil::Str255(name))
    what = "the program name has a blank at either end";
  else if (!written_by_save(f, c))
    what = "the last row ends in a blank";
  if (what == nullptr) return false;
  std::snprintf(out.reason, sizeof out.reason, "%s", what);
  return true;
}

}  // namespace mm
