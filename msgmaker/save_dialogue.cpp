#include "msgmaker/editor.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "textutil/textutil.h"

namespace mm {

namespace {

constexpr int kListingNumberWidth = 2;

void write_line(std::initializer_list<std::string_view> parts) {
  for (std::string_view s : parts) con::console_write(s);
  con::console_line_end();
}

void list_message() {
  con::console_write("  |");
  for (int p = 1; p <= kLineWidth; ++p) con::console_write(p % 10 == 0 ? '+' : '-');
  write_line({"|"});
  for (int i = 1; i <= kLineCount; ++i) {
    con::console_write_number(i, kListingNumberWidth);
    con::console_write(' ');
    con::console_write(g.lines[i]);
    con::console_line_end();
  }
}

// Slot y of lines is window row y; the overflow cells are not taken.
void capture_window(LineTable& lines) {
  for (int y = 1; y <= kLineCount; ++y) {
    lines[y].len = kLineWidth;
    for (int x = 1; x <= kLineWidth; ++x) lines[y].chars[x - 1] = win_char(x, y);
  }
}

// The first kept lines and the answers given, in a rescue file (write_rescue_file's places); the
// exit line says where. The message exists only in the window cells: a lost terminal takes it along.
void keep_in_rescue(const LineTable& lines, int kept) {
  const RescueResult r = write_rescue_file(g.signature, g.exec_name, lines, kept);
  // Once kept, a later hang-up has nothing more to keep.
  if (r.ok()) g.written = true;
  // Shown below the picture once the terminal is given back, where it can
  // still be seen (after SIGTERM; a terminal that went away shows nothing).
  static char note[sizeof r.path + 40];
  if (r.ok()) std::snprintf(note, sizeof note, "The message was kept in %s", r.path);
  else std::snprintf(note, sizeof note, "The message could not be kept: %s", error_text(r.error));
  // The home folder's name comes from the system's records: none of its control codes reaches the terminal.
  for (char* p = note; *p != '\0'; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) *p = '?';
  con::set_exit_note(note);
}

}  // namespace

int save_dialogue() {
  capture_window(g.lines);
  g.captured = true;

  con::set_background(kBlack);
  con::set_foreground(g.saved_attr & kForegroundBits);
  con::clear_window();
  con::move_cursor(1, 1);
  list_message();

  con::console_write("\r\nNumber of lines to write: ");
  // The answer is a 16-bit count: larger answers stop at the ends of its range.
  using Count = std::numeric_limits<int16_t>;
  g.kept_lines = static_cast<int16_t>(std::clamp<int32_t>(con::input_number(), Count::min(), Count::max()));
  if (g.kept_lines < 1) {
    write_line({"Not writing anything."});
    return 0;
  }
  if (g.kept_lines > kLineCount) {
    textutil::DecimalBuf n;
    write_line({"Truncating to ", textutil::decimal(kLineCount, 0, n), " lines."});
    g.kept_lines = kLineCount;
  }

  // Each field keeps the first characters of a longer answer.
  con::console_write("Signature string: ");
  const textutil::Str255 signature = con::input_line();
  if (signature.len > Signature::capacity()) write_line({"Signature is too long - truncated to 40 chars!"});
  g.signature = signature;

  // The cut comes before the trimming.
  con::console_write("Filename to exec: ");
  const textutil::Str255 exec_name = con::input_line();
  if (exec_name.len > ExecName::capacity()) write_line({"Filename is too long - will be truncated to 38 chars!"});
  g.exec_name = exec_name;
  g.exec_name = textutil::trim(textutil::str_upper(g.exec_name));

  keep_lines(g.lines, g.kept_lines);
  g.text_length = static_cast<int16_t>(message_text_length(g.lines, g.kept_lines));

  // Once the save has begun, a break waits for it to end: the report and
  // the status then tell what was written, not a "^C" over a saved file.
  con::state().settings.break_check = false;
  const WriteResult r = write_message_file(g.signature, g.exec_name, g.lines, g.kept_lines);
  if (!r.ok()) {
    write_line({"\r\nCould not write ", kFileName, ": ", error_text(r.error)});
    // The message goes where a hang-up's goes, and the exit line says where;
    // a file in place whose folder could not be synced holds it already.
    if (!r.in_place) keep_in_rescue(g.lines, g.kept_lines);
    return 1;
  }
  g.written = true;
  textutil::DecimalBuf bytes, chars;
  write_line({"\r\nWrote ", textutil::decimal(g.text_length + kHeaderBytes, 0, bytes), " bytes (",
              textutil::decimal(g.text_length, 0, chars), " chars) to VORNtal2.Dat"});
  return 0;
}

// The message, which lives only in the window cells while editing, kept aside when the terminal goes away; F5 loads
// it once the user has renamed it to vorntal2.dat. Runs in the program's own flow after a signal handler has only
// noted the signal: finding the places reads the password database and folder listings, which a handler may not.
void save_on_hangup() {
  if (g.written) return;
  LineTable lines = g.lines;
  if (!g.captured) capture_window(lines);
  // The rows up to the last that is not blank, as if the dialogue kept them all.
  const int kept = keep_lines(lines, 0);
  if (kept == 0) return;
  // The answers as the dialogue stored them: one still being typed is not an answer yet.
  keep_in_rescue(lines, kept);
}

}  // namespace mm
