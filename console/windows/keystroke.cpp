// One keystroke from the Windows console's keyboard, for the test executable.
#include "console/pc/backend.h"
#include "console/windows/key_map.h"
#include "console/windows/win32.h"

namespace con {
namespace {

HANDLE g_in = INVALID_HANDLE_VALUE;
DWORD g_saved_mode = 0;

// A break during the wait: the console's mode back, then the break's exit.
BOOL WINAPI on_control(DWORD event) {
  SetConsoleMode(g_in, g_saved_mode);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(255);
  return FALSE;
}

// Ctrl+C read as a key, with processed input off.
bool is_break(const KEY_EVENT_RECORD& e) {
  return e.bKeyDown && e.uChar.UnicodeChar == 3 && (e.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) == 0;
}

// Any key but the modifiers alone (an Alt+keypad entry's character comes as Alt is let go), or a break.
bool ends_wait(const KEY_EVENT_RECORD& e) {
  return is_break(e) || (e.bKeyDown ? !win_key_is_modifier(e.wVirtualKeyCode) && e.wVirtualKeyCode != VK_CANCEL
                                    : e.wVirtualKeyCode == VK_MENU && e.uChar.UnicodeChar != 0);
}

}  // namespace

void wait_keystroke() {
  g_in = open_console(L"CONIN$", &g_saved_mode);
  if (g_in == INVALID_HANDLE_VALUE) return;  // no console: nothing to wait for
  SetConsoleCtrlHandler(on_control, TRUE);
  // Records of every key, unechoed; quick edit as found.
  SetConsoleMode(g_in, g_saved_mode & (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE));
  KEY_EVENT_RECORD got{};  // stays blank, no break, if the console goes away
  wait_key_record(g_in, nullptr, ends_wait, &got);
  SetConsoleMode(g_in, g_saved_mode);
  SetConsoleCtrlHandler(on_control, FALSE);
  CloseHandle(g_in);
  g_in = INVALID_HANDLE_VALUE;
  if (is_break(got)) ExitProcess(255);
}

void closing_wait() { hold_lone_window(nullptr); }

}  // namespace con
