/*
 * Stands in for the terminal behind the console: the backend calls take keys from, and note what
 * they are asked to do in, the one record that rec() returns. A test calls reset(), queues keys,
 * runs the code under test and then reads the record.
 */
#include "fake_backend.h"

#include <gtest/gtest.h>

#include "console/backend.h"
#include "console/console.h"

namespace fake {

Record& rec() {
  static Record r;
  return r;
}

void reset(uint16_t mode, uint8_t start_attr) {
  // The record is replaced first, so that nothing console_init() might report is wiped.
  rec() = Record{};
  con::console_init(mode, start_attr);
}

void type(std::string_view text) {
  for (char c : text) key(static_cast<uint8_t>(c));
}

void key(uint8_t code) { rec().keys.push_back(con::KeyEvent{code, 0, false}); }
void ext(uint8_t scan) { rec().keys.push_back(con::KeyEvent{0, scan, false}); }

}  // namespace fake

namespace con {

int backend_open() { return kRows; }

void backend_present(const uint8_t*, int col, int row) {
  fake::Record& r = fake::rec();
  ++r.frames;
  r.cursor_col = col;
  r.cursor_row = row;
}

KeyEvent backend_next_key() {
  fake::Record& r = fake::rec();
  if (r.before_key) r.before_key();
  if (!r.keys.empty()) {
    const KeyEvent k = r.keys.front();
    r.keys.pop_front();
    return k;
  }
  // Out of script: the test is wrong. F10 ends the editor and Ctrl+Z ends
  // line entry, so nothing hangs.
  if (!r.exhausted) ADD_FAILURE() << "the key script ran out";
  r.exhausted = true;
  // An even count gives F10, an odd one Ctrl+Z, so either kind of loop gets its ending key within
  // two reads.
  return r.handed_out++ % 2 == 0 ? KeyEvent{0, fake::F10, false} : KeyEvent{kCodeCtrlZ, 0, false};
}

bool backend_break_requested() { return fake::rec().break_requested; }

void backend_tone(int hz) { fake::rec().events.push_back("tone " + std::to_string(hz)); }
void backend_bell() { fake::rec().events.push_back("bell"); }
void backend_wait_ms(int ms) { fake::rec().events.push_back("wait " + std::to_string(ms)); }

void backend_exit(int status) { throw fake::Exit{status}; }

}  // namespace con
