// The console's 16-colour table set to the PC's VGA values while the
// program runs, and the user's own table given back on the way out. The
// console is reached through two calls handed in, so the sequence is
// tested without one.
#pragma once

#include <cstdint>

namespace con {

// Tables as the console keeps them: 0x00BBGGRR, in console colour order
// (which is the PC's: blue in bit 0, red in bit 2).
struct PaletteOps {
  bool (*get)(uint32_t table[16]);        // reads the console's table
  bool (*set)(const uint32_t table[16]);  // sets it
};

struct PaletteKeep {
  uint32_t user[16] = {};  // the table found at start
  bool taken = false;      // ... and the VGA one set in its place
  bool asked = false;      // the take was tried: once a run
};

// The VGA values in console order.
void palette_vga(uint32_t table[16]);

// Keeps the console's table and sets the VGA one, once; nothing when the
// table cannot be read.
void palette_take(PaletteKeep& k, const PaletteOps& ops);

// Gives the kept table back, once, whichever way out comes first.
void palette_give_back(PaletteKeep& k, const PaletteOps& ops);

}  // namespace con
