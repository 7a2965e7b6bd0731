// The inputs the Windows console gave that wait to be handed out: keys,
// clicks, and the paste key, which becomes a paste of the clipboard's text
// when it is taken while a paste is welcome. Pure: the clipboard comes in
// as a function, so the rules are table-tested under wine.
#pragma once

#include "console/pc/backend.h"

namespace con {

struct InputQueue {
  static constexpr int kSize = 64;
  // A paste longer than this is cut: the editor's window holds 800 cells.
  static constexpr int kPasteMax = 4096;
  struct Entry {
    InputEvent e;
    bool paste_key = false;
  };
  Entry items[kSize];
  int count = 0;
  char32_t paste[kPasteMax];
  int paste_len = 0, paste_at = -1;  // -1: no paste being handed out
  bool after_cr = false;  // the last input of this burst was Enter
};

// Adds an input at the end; one past the queue's room is dropped. An LF
// right after an Enter in the same burst is the rest of that line end (the
// console's own paste sends a CR record, then an LF record): dropped.
void queue_push(InputQueue& q, const InputEvent& e, bool paste_key = false);

// The console has no more records waiting: the next LF is a key again.
inline void queue_burst_end(InputQueue& q) { q.after_cr = false; }

// The next input: the rest of a paste being handed out (its characters,
// then its end), else the first one waiting. A paste key taken while
// paste_welcome gives a paste begin, the text read_text then gives (up to
// its capacity) following; taken otherwise it is the key. False when
// nothing waits.
bool queue_pop(InputQueue& q, bool paste_welcome, int (*read_text)(char32_t* out, int cap), InputEvent& out);

}  // namespace con
