// The terminal edge of the console: the platform's backend (console/unix or console/windows) is linked into the
// programs, scripted ones into the tests.
#pragma once

#include <cstdint>

#include "console/pc/keycodes.h"

namespace con {

// What the console's input hands out, from either backend: a key, a left button press at a screen cell, or a
// paste as its start, its characters and its end.
struct InputEvent {
  enum Kind : uint8_t { kKey, kClick, kPasteBegin, kPasteChar, kPasteEnd };
  Kind kind = kKey;
  KeyEvent key;
  int row = 0, col = 0;  // kClick: the screen cell
  char32_t ch = 0;
  bool operator==(const InputEvent&) const = default;
};

// What opening the terminal gave: the number of rows it has (the view rule decides which of the 25 it shows),
// or, when there is no terminal to use, why not, in words the program puts after its name.
struct BackendOpened {
  int rows = 0;
  const char* failure = nullptr;
};

// Opens the terminal. On a failure nothing of the terminal was changed.
BackendOpened backend_open();

// Writes a line to the error output byte for byte (no line ends added or translated): a failed open's report.
void backend_report(const char* line);

// Shows the 80x25 cells (character, attribute pairs) and the cursor at screen column, row (1-based); called
// before every blocking wait.
void backend_present(const uint8_t* cells, int cursor_col, int cursor_row);

// Waits for the next input. A break from outside (SIGINT) comes back as a key with brk set. paste_welcome: the
// reader takes a paste now (the editor's input, not a literal key), so a paste key may start one.
InputEvent backend_next_input(bool paste_welcome);

// Mouse button reports and bracketed paste on or off (off at start, and again on every way out).
void backend_pointer_input(bool on);

// True once a break was asked for from outside (SIGINT), until exit.
bool backend_break_requested();

// Starts a tone of hz (0 stops it); rings the bell where no speaker exists.
void backend_tone(int hz);
void backend_bell();
void backend_wait_ms(int ms);

// Draws the last frame, restores the terminal and ends the process.
[[noreturn]] void backend_exit(int status);

// For the test executable: waits for one key of any kind on the controlling terminal, consumed whole and
// unechoed; returns at once when the process has no terminal.
void wait_keystroke();

// After a program's last lines: where its console window closes as it ends (on Windows, one started from
// Explorer), a line asking for a key and the wait for it. Nothing elsewhere.
void closing_wait();

}  // namespace con
