// The Windows console's pointer input, pure: mouse records as clicks on screen cells, Ctrl+V as the paste key, the
// clipboard's UTF-16 text, the input mode, and the queue of inputs waiting to be handed out.
#pragma once

#include <cstdint>

#include "console/pc/backend.h"
#include "console/windows/key_map.h"

namespace con {

namespace winmouse {
constexpr uint32_t kLeftButton = 0x0001;  // button state: the left button is down
constexpr uint32_t kMoved = 0x0001, kDoubleClick = 0x0002, kWheeled = 0x0004, kHWheeled = 0x0008;
}  // namespace winmouse

// Input mode bits of the console's input buffer.
namespace winmode {
constexpr uint32_t kProcessed = 0x0001, kLine = 0x0002, kEcho = 0x0004, kWindow = 0x0008;
constexpr uint32_t kMouse = 0x0010, kInsert = 0x0020, kQuickEdit = 0x0040, kExtended = 0x0080;
constexpr uint32_t kVirtualTerminal = 0x0200;
}  // namespace winmode

// One MOUSE_EVENT_RECORD: the buffer cell, the buttons down, the flags.
struct WinMouse {
  int x = 0, y = 0;
  uint32_t buttons = 0, flags = 0;
};

// True when the left button went down with this record. A move with the button held and the wheel are no press;
// the second press of a double click is one, as a terminal reports every press.
bool win_left_press(uint32_t buttons_before, const WinMouse& m);

// Where the picture lies in the console's buffer: the window's top-left cell, the first screen row shown and how many.
struct WinView {
  int left = 0, top = 0;
  int view_from = 1, shown_rows = 25;
};

// The screen cell (1-based) that buffer cell (x, y) shows; false outside the 80 columns and the rows shown.
bool win_screen_cell(const WinView& v, int x, int y, int& col, int& row);

// Key and size records, the extended flags as found; while pointer input is on, mouse records too and quick edit
// off, as it would take the left button.
uint32_t win_input_mode(uint32_t saved, bool pointer);

// True for Ctrl+V (Ctrl+Alt+V and AltGr+V are not).
bool win_key_is_paste(const WinKey& k);

// n UTF-16 units (up to a 0 unit if n < 0) as at most cap code points, a lone surrogate as U+FFFD; returns how many.
int win_utf16_decode(const char16_t* s, int n, char32_t* out, int cap);

// The inputs waiting to be handed out; the paste key, taken while a paste is welcome, pastes the clipboard's text.
struct InputQueue {
  static constexpr int kSize = 64;
  static constexpr int kPasteMax = 4096;  // a longer paste is cut: the editor's window holds 800 cells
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

// Adds an input at the end; one past the queue's room is dropped. An LF right after an Enter in the same burst is
// the rest of that line end (the console's own paste sends a CR record, then an LF record): dropped.
void queue_push(InputQueue& q, const InputEvent& e, bool paste_key = false);

// The console has no more records waiting: the next LF is a key again.
inline void queue_burst_end(InputQueue& q) { q.after_cr = false; }

// The next input, false when none waits: the rest of a paste being handed out, else the first one waiting. A paste
// key taken while paste_welcome gives a paste begin, then the text read_text gives; taken otherwise it is the key.
bool queue_pop(InputQueue& q, bool paste_welcome, int (*read_text)(char32_t* out, int cap), InputEvent& out);

}  // namespace con
