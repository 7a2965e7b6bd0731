/*
 * Collects text and colour sequences in one buffer, written to standard output when the next piece
 * would not fit and at the end. The functions share the static out: out_open settles the colours
 * before text comes, and out_close must come last, or what is pending is never written.
 */
#include "msgtool/msgtool.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "console/vt/frame.h"

namespace msgtool {

namespace {

struct Out {
  con::OutBuf buf;
  bool colours = false;
  con::ColourWay way = con::ColourWay::kTheme16;  // as msgmaker paints them
  int error = 0;
};
Out out;

// write may take only a part, so the loop goes on from done. After the first error the pending
// text is dropped, and that error stays for out_close.
void flush() {
  std::size_t done = 0;
  while (done < out.buf.len && out.error == 0) {
    const ssize_t w = ::write(STDOUT_FILENO, out.buf.data + done, out.buf.len - done);
    if (w < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as EIO, or the loop would not end.
    if (w <= 0) out.error = w < 0 ? errno : EIO;
    else done += static_cast<std::size_t>(w);
  }
  out.buf.clear();
}

// Whether the user's locale writes UTF-8.
bool locale_utf8() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* set = ::nl_langinfo(CODESET);
  const bool utf8 = set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace

bool out_open(bool colours) {
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  out.colours = colours && terminal;
  if (out.colours) out.way = con::colour_way_from_environment(false);
  return terminal && !locale_utf8();
}

void out_text(std::string_view utf8) {
  if (out.buf.len + utf8.size() > out.buf.capacity()) flush();
  out.buf.put(utf8);
}

void out_colour(int attr) {
  if (!out.colours) return;
  if (attr < 0) out_text("\x1b[0m");
  else con::frame_sgr(-1, static_cast<uint8_t>(attr), out.buf, out.way);
}

int out_close() {
  flush();
  return out.error;
}

}  // namespace msgtool
