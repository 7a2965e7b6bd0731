// The Windows console's pointer input: mouse records as clicks on screen
// cells, Ctrl+V as the paste key, the clipboard's UTF-16 text as code
// points, and the input mode the editor runs with. Pure: the records come
// in as plain numbers (the values of the Win32 names), so every case is
// table-tested under wine.
#pragma once

#include <cstdint>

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
  uint32_t buttons = 0;
  uint32_t flags = 0;
};

// True when the left button went down with this record: it is down now and
// was not at the record before (buttons_before). A move with the button
// held and the wheel are no press; the second press of a double click is
// one, as a terminal reports every press.
bool win_left_press(uint32_t buttons_before, const WinMouse& m);

// Where the picture lies in the console's buffer: the window's top-left
// cell, the first screen row it shows and how many.
struct WinView {
  int left = 0, top = 0;
  int view_from = 1;
  int shown_rows = 25;
};

// The screen cell (1-based) that buffer cell (x, y) shows; false for a
// cell outside the 80 columns and the rows shown.
bool win_screen_cell(const WinView& v, int x, int y, int& col, int& row);

// The input mode: key and size records, with the extended flags
// (insert, quick edit) as found; while pointer input is on, mouse records
// too and the console's quick edit selection off, as it would take the
// left button.
uint32_t win_input_mode(uint32_t saved, bool pointer);

// True for Ctrl+V, the paste key while editing (Ctrl+Alt+V and AltGr+V
// are not).
bool win_key_is_paste(const WinKey& k);

// Decodes UTF-16 text (n units, or up to a 0 unit when n < 0) to code
// points, at most cap of them; a surrogate without its pair gives U+FFFD.
// Returns how many were written.
int win_utf16_decode(const char16_t* s, int n, char32_t* out, int cap);

}  // namespace con
