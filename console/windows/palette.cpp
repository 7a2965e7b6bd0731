/*
 * Swaps the console's colour table for the VGA one and back, the flags in PaletteKeep letting each
 * step run at most once.
 */
#include "console/windows/palette.h"

#include "console/vt/frame.h"

namespace con {

void palette_vga(uint32_t table[16]) {
  for (int i = 0; i < 16; ++i) {
    const Rgb& c = kVgaPalette[i];
    table[i] = static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.g) << 8 | c.r;
  }
}

void palette_take(PaletteKeep& k, const PaletteOps& ops) {
  if (k.asked) return;
  k.asked = true;
  if (!ops.get(k.user)) return;
  uint32_t vga[16];
  palette_vga(vga);
  // A failed set leaves taken false, so nothing is given back later.
  k.taken = ops.set(vga);
}

void palette_give_back(PaletteKeep& k, const PaletteOps& ops) {
  if (!k.taken) return;
  k.taken = false;
  ops.set(k.user);
}

}  // namespace con
