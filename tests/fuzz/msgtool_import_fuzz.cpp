// msgtool's text readers under any input: the first byte picks UTF-8, PC
// bytes or ANSI art, the rest is the text.
//
// Checked: a refusal names a line and a column from 1 and a reason; an
// accepted UTF-8 text, written out again as export writes rows (trailing
// blanks dropped, stand-ins for codes 0 and 255), reads back to the same
// rows; and the data-file decoder takes the same bytes as a file without
// reading past them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "console/pc/cp437.h"
#include "datafile/check.h"
#include "msgtool/msgtool.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzzcheck::check;

std::string exported(const msgtool::Canvas& c) {
  std::string s;
  for (const auto& row : c.cells) {
    int n = msgtool::kCanvasCols;
    while (n > 0 && row[n - 1] == ' ') --n;
    for (int i = 0; i < n; ++i) {
      char b[4];
      s.append(b, static_cast<std::size_t>(con::utf8_encode(msgtool::export_char(row[i]), b)));
    }
    s += '\n';
  }
  return s;
}

mm::FileBytes file;
mm::Contents contents;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<msgtool::InputKind>(data[0] % 3);
  static msgtool::Canvas canvas, again;
  msgtool::InputError err;
  if (!msgtool::read_text(kind, data + 1, size - 1, canvas, err)) {
    check(err.line >= 1 && err.column >= 1 && err.reason[0] != 0, "a refusal without its place or reason");
  } else if (kind == msgtool::InputKind::kUtf8) {
    const std::string text = exported(canvas);
    msgtool::InputError err2;
    check(msgtool::read_text(kind, reinterpret_cast<const uint8_t*>(text.data()), text.size(), again, err2),
          "exported rows refused");
    check(std::memcmp(canvas.cells, again.cells, sizeof canvas.cells) == 0, "exported rows read back otherwise");
  }

  file.size = size < mm::kReadCap ? size : mm::kReadCap;
  std::memcpy(file.data, data, file.size);
  file.more = false;
  mm::decode_contents(file, contents);
  mm::Fault fault;
  const bool faulty = mm::check_fault(file, contents, fault);
  check(!faulty || fault.reason[0] != 0, "a fault without a reason");
  check(contents.rows >= 0 && contents.rows <= msgtool::kCanvasRows, "rows outside the window");
  return 0;
}
