#include "console/windows/console_palette.h"

namespace con {
namespace {

HANDLE g_out = INVALID_HANDLE_VALUE;

bool console_table_get(uint32_t table[16]) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(g_out, &info)) return false;
  for (int i = 0; i < 16; ++i) table[i] = info.ColorTable[i];
  return true;
}

// The call that sets the table takes the window's edges as exclusive (the
// console's own reading gives them inclusive), so the window is put back
// as it was after it.
bool console_table_set(const uint32_t table[16]) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(g_out, &info)) return false;
  const SMALL_RECT window = info.srWindow;
  for (int i = 0; i < 16; ++i) info.ColorTable[i] = table[i];
  if (!SetConsoleScreenBufferInfoEx(g_out, &info)) return false;
  SetConsoleWindowInfo(g_out, TRUE, &window);
  return true;
}

}  // namespace

PaletteOps console_palette_ops(HANDLE out) {
  g_out = out;
  return {console_table_get, console_table_set};
}

}  // namespace con
