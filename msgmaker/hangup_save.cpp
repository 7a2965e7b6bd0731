// The message kept aside when the terminal goes away. While editing, the
// message exists only in the window cells, so a lost terminal would lose it;
// it goes to vorntal2.dat.save (or the next free place, see
// write_rescue_file) instead, from where F5 loads it once the user has
// renamed it to vorntal2.dat.
//
// It runs in the program's own flow, after a signal handler has only noted
// the signal: finding the places uses the password database, the current
// folder's name and folder listings, none of which a signal handler may
// call.
#include <cstdio>
#include <cstring>

#include "console/pc/console.h"
#include "datafile/message_file.h"
#include "msgmaker/editor.h"
#include "textutil/textutil.h"

namespace mm {

void keep_in_rescue(const LineTable& lines, int kept) {
  const RescueResult r = write_rescue_file(g.signature, g.exec_name, lines, kept);
  // Once kept, a later hang-up has nothing more to keep.
  if (r.ok()) g.written = true;
  // Shown below the picture once the terminal is given back, where it can
  // still be seen (after SIGTERM; a terminal that went away shows nothing).
  static char note[sizeof r.path + 40];
  if (r.ok()) std::snprintf(note, sizeof note, "The message was kept in %s", r.path);
  else std::snprintf(note, sizeof note, "The message could not be kept: %s", error_text(r.error));
  // The home folder's name comes from the system's records; no control
  // code in it reaches the terminal.
  for (char* p = note; *p != '\0'; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) *p = '?';
  con::set_exit_note(note);
}

void save_on_hangup() {
  if (g.written) return;
  LineTable lines = g.lines;
  if (!g.captured) capture_window(lines);
  // The rows up to the last one holding anything but blanks, as the
  // dialogue would keep them all.
  const int kept = keep_lines(lines, 0);
  if (kept == 0) return;

  // The answers as the dialogue has stored them: one still being typed is
  // not an answer yet.
  keep_in_rescue(lines, kept);
}

}  // namespace mm
