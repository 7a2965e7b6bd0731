// load_message under any file content. The file is written to a directory
// in memory (/dev/shm where there is one) that the target works in.
//
// Checked: a file shorter than its header changes nothing; otherwise every
// slot holds its 40 bytes of text, blanks where the file or N ends, slot 20
// its first 39; slot 0 and every other program-wide variable, the window
// and the colour are untouched; nothing is drawn outside the window; the
// text shows in the window as it is, every code in its own cell, the cursor
// left at window cell (40, 20).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/pc/console.h"
#include "datafile/message_file.h"
#include "msgmaker/editor.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzzcheck::check;

std::string g_dir;
int g_dir_fd = -1, g_home_fd = -1;  // the file's directory; where libFuzzer works

void remove_dir() {
  ::unlink((g_dir + "/" + mm::kFileName).c_str());
  ::rmdir(g_dir.c_str());
}

void write_file(const uint8_t* data, std::size_t size) {
  const int fd = ::open(mm::kFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  check(fd >= 0, "the data file could not be made");
  std::size_t put = 0;
  while (put < size) {
    const ssize_t w = ::write(fd, data + put, size - put);
    check(w > 0, "the data file could not be written");
    put += static_cast<std::size_t>(w);
  }
  ::close(fd);
}

// The byte that slot k, position i, must hold after the load.
uint8_t expected(const uint8_t* data, std::size_t size, int k, int i) {
  const int n = static_cast<int16_t>(data[78] | (data[79] << 8));
  const long at = static_cast<long>(k - 1) * mm::kWinWidth + i;
  if (at >= n || static_cast<std::size_t>(mm::kHeaderBytes + at) >= size) return ' ';
  return data[mm::kHeaderBytes + at];
}

// Every program-wide variable but the slots 1-20, which the load fills,
// set to values it cannot produce by chance.
void mark_globals() {
  mm::Globals& g = mm::g;
  g.screen_base = 0xB123;
  g.saved_attr = 0x4321;
  g.edit_x = 7;
  g.edit_y = 9;
  g.done = true;
  g.kept_lines = -3;
  g.signature.assign("signature, untouched");
  g.exec_name.assign("EXEC.NAME");
  g.text_length = -1234;
  for (auto& slot : g.lines) {
    slot.chars.fill(0xFD);
    slot.len = 17;
  }
}

bool globals_as_marked() {
  const mm::Globals& g = mm::g;
  return g.screen_base == 0xB123 && g.saved_attr == 0x4321 && g.edit_x == 7 && g.edit_y == 9 && g.done &&
         g.kept_lines == -3 && g.signature.view() == "signature, untouched" && g.exec_name.view() == "EXEC.NAME" &&
         g.text_length == -1234;
}

bool outside_window(int col, int row) {
  return col < mm::kWinLeft || col > mm::kWinRight || row < mm::kWinTop || row > mm::kWinBottom;
}

// True when the text holds a code that console output acts on.
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string tmpl = std::string(base) + "/vorntal-fuzz-XXXXXX";
  if (!::mkdtemp(tmpl.data())) fuzzcheck::fail("no working directory");
  g_dir = tmpl;
  g_dir_fd = ::open(g_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  g_home_fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_dir_fd < 0 || g_home_fd < 0) fuzzcheck::fail("no working directory");
  std::atexit(remove_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzcheck::reset_backend();
  con::set_window(mm::kWinLeft, mm::kWinTop, mm::kWinRight, mm::kWinBottom);
  // Every cell and slot starts with a mark the load cannot leave by chance.
  for (int row = 1; row <= con::kRows; ++row)
    for (int col = 1; col <= con::kCols; ++col) con::state().screen[con::cell_offset(col, row)] = 0xFE;
  mark_globals();
  con::state().text_attr = 0x1E;
  uint8_t before[con::kScreenBytes];
  std::memcpy(before, con::state().screen, sizeof before);
  const int cur_x = con::state().cur_x, cur_y = con::state().cur_y;

  // The loader reads from the current directory; libFuzzer's own paths may
  // be relative to the one it started in.
  check(::fchdir(g_dir_fd) == 0, "no working directory");
  write_file(data, size);
  mm::load_message();
  check(::fchdir(g_home_fd) == 0, "no way back to the starting directory");

  const bool loaded = size >= static_cast<std::size_t>(mm::kHeaderBytes);
  if (!loaded) {
    check(fake::count_events("tone") == 2, "a short file did not beep");  // on and off
    check(std::memcmp(before, con::state().screen, sizeof before) == 0, "a short file changed the screen");
    check(con::state().cur_x == cur_x && con::state().cur_y == cur_y, "a short file moved the cursor");
  } else {
    check(fake::count_events("tone") == 0, "a file with a whole header beeped");
  }
  for (int k = 0; k <= mm::kWinHeight; ++k) {
    const textutil::Str40& slot = mm::g.lines[k];
    if (k == 0 || !loaded) {
      check(slot.len == 17, "a slot changed that the load may not touch");
      for (uint8_t c : slot.chars) check(c == 0xFD, "a slot changed that the load may not touch");
      continue;
    }
    check(slot.len == (k == mm::kWinHeight ? mm::kWinWidth - 1 : mm::kWinWidth), "a slot of the wrong length");
    for (int i = 0; i < mm::kWinWidth; ++i)
      check(slot.chars[i] == expected(data, size, k, i), "a slot does not hold the file's text");
  }
  check(globals_as_marked(), "the load changed a variable outside the slots");
  const con::State& cs = con::state();
  check(cs.text_attr == 0x1E, "the load changed the colour");
  check(cs.win_x1 == mm::kWinLeft && cs.win_y1 == mm::kWinTop && cs.win_x2 == mm::kWinRight &&
            cs.win_y2 == mm::kWinBottom,
        "the load changed the window");
  const uint8_t* after = con::state().screen;
  for (int row = 1; row <= con::kRows; ++row)
    for (int col = 1; col <= con::kCols; ++col) {
      const int at = con::cell_offset(col, row);
      if (outside_window(col, row))
        check(after[at] == before[at] && after[at + 1] == before[at + 1], "the load drew outside the window");
    }
  if (!loaded) return 0;
  check(cs.cur_x == mm::kWinRight && cs.cur_y == mm::kWinBottom,
        "the cursor did not end at window cell (40, 20)");
  // The window shows the slots as they are, control codes as glyphs, in
  // the current colour; cell (40, 20) as it was.
  for (int y = 1; y <= mm::kWinHeight; ++y)
    for (int x = 1; x <= mm::kWinWidth; ++x) {
      const int col = mm::win_screen_col(x), row = mm::win_screen_row(y);
      const bool last = x == mm::kWinWidth && y == mm::kWinHeight;
      const int at = con::cell_offset(col, row);
      check(con::cell_char(col, row) == (last ? before[at] : mm::g.lines[y].chars[x - 1]),
            "the window does not show the text");
      check(con::cell_attr(col, row) == (last ? before[at + 1] : cs.text_attr), "the text is not in the current colour");
    }
  return 0;
}
