#include <cstring>

#include "console/console.h"
#include "msgmaker/msgmaker.h"
#include "textutil/textutil.h"

namespace mm {

namespace {

void write_line(std::string_view s) {
  con::console_write(s);
  con::console_line_end();
}

void capture_window() {
  for (int y = 1; y <= kWinHeight; ++y) {
    g.lines[y].len = kWinWidth;
    for (int x = 1; x <= kWinWidth; ++x) g.lines[y].chars[x - 1] = win_char(x, y);
  }
}

void list_message() {
  con::console_write("  |");
  for (int p = 1; p <= kWinWidth; ++p) con::console_write(p % 10 == 0 ? '+' : '-');
  write_line("|");
  for (int i = 1; i <= kWinHeight; ++i) {
    con::console_write_number(i, 2);
    con::console_write(' ');
    con::console_write(g.lines[i]);
    con::console_line_end();
  }
}

}  // namespace

int save_dialogue() {
  capture_window();
  g.captured = true;

  con::set_background(0);
  con::set_foreground(g.saved_attr & 15);
  con::clear_window();
  con::move_cursor(1, 1);
  list_message();

  con::console_write("\r\nNumber of lines to write: ");
  // The answer is a 16-bit count: larger answers stop at the ends of its range.
  int32_t answer = con::input_number();
  if (answer > 32767) answer = 32767;
  if (answer < -32768) answer = -32768;
  g.kept_lines = static_cast<int16_t>(answer);
  if (g.kept_lines < 1) {
    write_line("Not writing anything.");
    return 0;
  }
  if (g.kept_lines > kWinHeight) {
    con::console_write("Truncating to ");
    con::console_write_number(kWinHeight);
    write_line(" lines.");
    g.kept_lines = kWinHeight;
  }

  con::console_write("Signature string: ");
  g.signature = con::input_line();
  if (g.signature.len > 40) {
    write_line("Signature is too long - truncated to 40 chars!");
    g.signature.truncate(40);
  }

  con::console_write("Filename to exec: ");
  g.exec_name = con::input_line();
  if (g.exec_name.len > 38) {
    write_line("Filename is too long - will be truncated to 38 chars!");
    g.exec_name.truncate(38);
  }
  g.exec_name = textutil::trim(textutil::str_upper(g.exec_name));

  textutil::Str255 last;
  last.assign(g.lines[g.kept_lines]);
  g.lines[g.kept_lines].assign(textutil::trim_right(last));
  g.text_length = static_cast<int16_t>((g.kept_lines - 1) * kWinWidth + g.lines[g.kept_lines].len);

  const WriteResult r = write_message_file(g.signature, g.exec_name, g.lines, g.kept_lines);
  if (!r.ok()) {
    con::console_write("\r\nCould not write ");
    con::console_write(kFileName);
    con::console_write(": ");
    write_line(std::strerror(r.error));
    return 1;
  }
  g.written = true;
  con::console_write("\r\nWrote ");
  con::console_write_number(g.text_length + kHeaderBytes);
  con::console_write(" bytes (");
  con::console_write_number(g.text_length);
  write_line(" chars) to VORNtal2.Dat");
  return 0;
}

}  // namespace mm
