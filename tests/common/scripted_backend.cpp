/*
 * Implements the console's backend functions on top of one shared Record. A test calls reset,
 * queues keys, clicks and pastes, then runs console code, whose reads take from the front of that
 * queue while its sounds, waits and frames leave their trace in the record for the test to check.
 */
#include "tests/common/scripted_backend.h"

#ifdef SCRIPTED_BACKEND_GTEST
#include <gtest/gtest.h>
#endif

#include "console/pc/backend.h"
#include "console/pc/console.h"

namespace fake {

Record& rec() {
  static Record r;
  return r;
}

void reset(uint16_t mode, uint8_t start_attr) {
  // Cleared before the console starts, so backend calls made during its start land in the new
  // record.
  rec() = Record{};
  con::console_init(mode, start_attr);
}

int count_events(std::string_view prefix) {
  int n = 0;
  for (const std::string& e : rec().events)
    if (std::string_view(e).substr(0, prefix.size()) == prefix) ++n;
  return n;
}

void type(std::string_view text) {
  for (char c : text) key(static_cast<uint8_t>(c));
}

void push_key(const con::KeyEvent& k) {
  con::InputEvent e;
  e.key = k;
  rec().keys.push_back(e);
}

namespace {

void push(con::InputEvent::Kind kind, char32_t ch = 0) {
  con::InputEvent e;
  e.kind = kind;
  e.ch = ch;
  rec().keys.push_back(e);
}

}  // namespace

void key(uint8_t code) { push_key(con::KeyEvent{code, 0, false}); }
void ext(uint8_t scan) { push_key(con::KeyEvent{0, scan, false}); }

void before_key_once(std::function<void()> f) {
  rec().before_key = [f] {
    // Clearing the hook destroys this lambda and the f it holds, so a copy on the stack is what
    // runs. As the hook is cleared first, f may set another one.
    const std::function<void()> run = f;
    rec().before_key = nullptr;
    run();
  };
}

void click(int col, int row) {
  con::InputEvent e;
  e.kind = con::InputEvent::kClick;
  e.col = col;
  e.row = row;
  rec().keys.push_back(e);
}

void paste(std::u32string_view text) {
  push(con::InputEvent::kPasteBegin);
  for (char32_t c : text) push(con::InputEvent::kPasteChar, c);
  push(con::InputEvent::kPasteEnd);
}

}  // namespace fake

namespace con {

BackendOpened backend_open() { return {kRows, nullptr}; }

// Keeps the cursor and the frame count; the cells are not recorded.
void backend_present(const uint8_t*, int col, int row) {
  fake::Record& r = fake::rec();
  ++r.frames;
  r.cursor_col = col;
  r.cursor_row = row;
}

InputEvent backend_next_input(bool paste_welcome) {
  fake::Record& r = fake::rec();
  r.paste_welcome = paste_welcome;
  // Runs before the queue is looked at, so a key it pushes onto an empty script is returned by
  // this same read.
  if (r.before_key) r.before_key();
  if (!r.keys.empty()) {
    const InputEvent k = r.keys.front();
    r.keys.pop_front();
    ++r.taken;
    return k;
  }
  if (r.run_out == fake::RunOut::kThrow) throw fake::OutOfKeys{};
  // Out of script: the test is wrong. F10 ends the editor and Ctrl+Z ends
  // line entry, so nothing hangs.
#ifdef SCRIPTED_BACKEND_GTEST
  if (!r.exhausted) ADD_FAILURE() << "the key script ran out";
#endif
  // Stays set until reset, so the failure is reported once however many more reads follow.
  r.exhausted = true;
  InputEvent e;
  // The count before the increment decides: 0 gives F10, 1 Ctrl+Z, 2 F10 again.
  e.key = r.handed_out++ % 2 == 0 ? KeyEvent{0, fake::F10, false} : KeyEvent{kCodeCtrlZ, 0, false};
  return e;
}

void backend_pointer_input(bool on) {
  fake::rec().pointer_on = on;
  fake::rec().pointer_log.push_back(on);
}

bool backend_break_requested() { return fake::rec().break_requested; }

void backend_tone(int hz) { fake::rec().events.push_back("tone " + std::to_string(hz)); }
void backend_bell() { fake::rec().events.push_back("bell"); }
void backend_wait_ms(int ms) { fake::rec().events.push_back("wait " + std::to_string(ms)); }

// Unwinds to the test, which can catch it and look at the status.
void backend_exit(int status) { throw fake::Exit{status}; }

}  // namespace con
