// The scripted terminal of the unit tests, the fuzz targets and the
// real-terminal stage's expected screens: keys come from a script, tones,
// waits and bells are recorded, nothing sleeps, and exit is an exception.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/keycodes.h"
#include "console/vt/keydecode.h"

namespace fake {

struct Exit {
  int status;
};
// Thrown at a key read past the end of the script, where run_out says so.
struct OutOfKeys {};

// What a key read past the end of the script does.
enum class RunOut {
  kFailAndEnd,  // a test failure (under GoogleTest), then F10 and Ctrl+Z in turn
  kThrow,       // throws OutOfKeys: the end of a fuzz input
};

struct Record {
  std::deque<con::InputEvent> keys;  // keys, clicks and pastes
  std::vector<std::string> events;  // "tone 500", "wait 100", "tone 0", "bell"
  int frames = 0;
  int cursor_col = 0, cursor_row = 0;  // where the last frame left the cursor
  RunOut run_out = RunOut::kFailAndEnd;
  int taken = 0;           // inputs taken from the script so far
  bool exhausted = false;  // the script ran out and F10 / Ctrl+Z were handed out
  int handed_out = 0;      // how many of those, in turn
  bool break_requested = false;
  bool pointer_on = false;         // mouse reports and bracketed paste
  std::vector<bool> pointer_log;   // every switch, in order
  bool paste_welcome = false;      // what the last input read told the backend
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
void push_key(const con::KeyEvent& k);
// A left button press at screen cell (col, row).
void click(int col, int row);
// A bracketed paste of these characters: its start, each one, its end.
void paste(std::u32string_view text);

// How many recorded events begin with prefix ("tone", "bell", "wait").
int count_events(std::string_view prefix);

// Runs f at the next key read only.
void before_key_once(std::function<void()> f);

// Short names for the scan codes the tests press.
constexpr uint8_t F1 = con::kScanF1, F5 = con::kScanF5, F7 = con::kScanF7, F8 = con::kScanF8,
                  F10 = con::kScanF10, Home = con::kScanHome, Up = con::kScanUp, Left = con::kScanLeft,
                  Right = con::kScanRight, End = con::kScanEnd, Down = con::kScanDown, Ins = con::kScanIns,
                  Del = con::kScanDel, CtrlEnd = con::kScanCtrlEnd;

}  // namespace fake
