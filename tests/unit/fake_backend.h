// A scripted terminal for unit tests: keys come from a script, tones,
// waits and bells are recorded, nothing sleeps, and exit is an exception.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keydecode.h"

namespace fake {

struct Exit {
  int status;
};

struct Record {
  std::deque<con::KeyEvent> keys;
  std::vector<std::string> events;  // "tone 500", "wait 100", "tone 0", "bell"
  int frames = 0;
  int cursor_col = 0, cursor_row = 0;  // where the last frame left the cursor
  bool exhausted = false;  // the script ran out and F10 / Ctrl+Z were handed out
  int handed_out = 0;      // how many of those, in turn
  bool break_requested = false;
  // Called at every key read, before the script is looked at: it may check
  // the state between two keys and push more keys.
  std::function<void()> before_key;
};

Record& rec();

// Clears the record and starts a fresh console (blank, attribute 7).
void reset(uint16_t mode = 3, uint8_t start_attr = 7);

// Appends characters, each a key with that code.
void type(std::string_view text);
void key(uint8_t code);
void ext(uint8_t scan);  // an extended key: 0, then the scan code

// Scan codes used by the tests.
constexpr uint8_t F1 = 59, F5 = 63, F7 = 65, F8 = 66, F10 = 68, Home = 71, Up = 72, Left = 75,
                  Right = 77, End = 79, Down = 80, Ins = 82, Del = 83, CtrlEnd = 117;

}  // namespace fake
