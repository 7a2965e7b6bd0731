// The message kept aside when the terminal goes away. While editing, the
// message exists only in the window cells, so a lost terminal would lose it;
// it goes to vorntal2.dat.save instead, from where F5 loads it once the
// user has renamed it to vorntal2.dat.
#include "msgmaker/editor_screen.h"
#include "msgmaker/hangup_save.h"
#include "msgmaker/message_file.h"
#include "msgmaker/state.h"
#include "textutil/textutil.h"

namespace mm {

void save_on_hangup() {
  if (g.written) return;
  LineTable lines{};
  for (int y = 1; y <= kWinHeight; ++y) {
    if (g.captured) {
      lines[y] = g.lines[y];
      continue;
    }
    lines[y].len = kWinWidth;
    for (int x = 1; x <= kWinWidth; ++x) lines[y].chars[x - 1] = win_char(x, y);
  }
  // The rows up to the last one holding anything but blanks, as the
  // dialogue would keep them all.
  int kept = 0;
  for (int y = 1; y <= kWinHeight; ++y)
    for (int x = 0; x < lines[y].len; ++x)
      if (lines[y].chars[x] != ' ') kept = y;
  if (kept == 0) return;
  textutil::Str255 last;
  last.assign(lines[kept]);
  lines[kept].assign(textutil::trim_right(last));

  // The answers as the dialogue has stored them: one still being typed is
  // not an answer yet.
  write_message_file(g.signature, g.exec_name, lines, kept, kSaveName);
}

}  // namespace mm
