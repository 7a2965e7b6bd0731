#include "msgmaker/editor.h"

#include <cstring>

namespace mm {

namespace {

// Window columns 1-40 and the overflow cell of each row, character and
// attribute: one run of 41 cells per screen row, the overflow cell last.
constexpr int kWinRowBytes = (kWinWidth + 1) * con::kCellBytes;
static_assert(kOverflowCol == kWinLeft + kWinWidth, "the overflow cell ends the window row's run");

using Picture = uint8_t[kWinHeight][kWinRowBytes];

struct Position {
  int16_t x, y;
};

// One picture more than steps: the one the newest step led to.
constexpr int kRing = kUndoSteps + 1;

struct History {
  Picture pictures[kRing];
  // Step i leads from picture i and position before[i] to picture i + 1 and after[i].
  Position before[kRing], after[kRing];
  int current = 0;  // ring index of the picture the window shows
  int back = 0;     // steps that can be undone
  int forward = 0;  // steps that can be redone
  Position at{1, 1};  // the editing position when the last key was read
};

History h;

uint8_t* row_cells(int y) { return con::video_memory(g.screen_base) + win_cell_offset(1, y); }

void take(Picture& p) {
  for (int y = 1; y <= kWinHeight; ++y) std::memcpy(p[y - 1], row_cells(y), kWinRowBytes);
}

bool window_shows(const Picture& p) {
  for (int y = 1; y <= kWinHeight; ++y)
    if (std::memcmp(row_cells(y), p[y - 1], kWinRowBytes) != 0) return false;
  return true;
}

// The window as picture h.current, the editing position at p.
void show(Position p) {
  for (int y = 1; y <= kWinHeight; ++y) std::memcpy(row_cells(y), h.pictures[h.current][y - 1], kWinRowBytes);
  g.edit_x = p.x;
  g.edit_y = p.y;
}

}  // namespace

void undo_start() {
  h.current = h.back = h.forward = 0;
  h.at = Position{1, 1};
  take(h.pictures[0]);
}

void undo_note() {
  // After ESC and a key without a character the console still owes that
  // key's scan code, which the next read types: the two make one step.
  if (con::scan_code_owed()) return;
  const Position now{g.edit_x, g.edit_y};
  if (!window_shows(h.pictures[h.current])) {
    // A change drops what was undone. When the ring is full, the slot taken
    // is the oldest picture's, and the number of steps back stays.
    h.before[h.current] = h.at;
    h.after[h.current] = now;
    h.current = (h.current + 1) % kRing;
    take(h.pictures[h.current]);
    h.forward = 0;
    if (h.back < kUndoSteps) ++h.back;
  }
  h.at = now;
}

void undo_back() {
  if (h.back == 0) {
    bump();
    return;
  }
  h.current = (h.current + kRing - 1) % kRing;
  --h.back;
  ++h.forward;
  show(h.before[h.current]);
}

void undo_forward() {
  if (h.forward == 0) {
    bump();
    return;
  }
  const Position after = h.after[h.current];
  h.current = (h.current + 1) % kRing;
  --h.forward;
  ++h.back;
  show(after);
}

}  // namespace mm
