// The console's backend on the Windows console: the picture as cells in one WriteConsoleOutputW call a frame, input
// records as PC keys and clicks, Beep for tones; the console as found given back on every way out.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/pc/backend.h"
#include "console/pc/console.h"
#include "console/pc/cp437.h"
#include "console/pc/viewport.h"
#include "console/windows/pointer_map.h"
#include "console/windows/win32.h"

namespace con {
namespace {

static_assert(winctl::kRightAlt == RIGHT_ALT_PRESSED && winctl::kLeftCtrl == LEFT_CTRL_PRESSED &&
              winctl::kShift == SHIFT_PRESSED && winctl::kEnhanced == ENHANCED_KEY);
static_assert(vk::kEscape == VK_ESCAPE && vk::kF1 == VK_F1 && vk::kMenu == VK_MENU &&
              vk::kCancel == VK_CANCEL && vk::kNumpad0 == VK_NUMPAD0);

struct Win {
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;
  DWORD saved_in_mode = 0, saved_out_mode = 0;
  WORD saved_attr = 7;
  CONSOLE_CURSOR_INFO saved_cursor{};
  SHORT left = 0, top = 0, buffer_width = 0;  // the window's top-left cell in the buffer, the buffer's width
  View view;
  bool shown_valid = false;  // shown[] is what the console holds
  uint8_t shown[kScreenBytes];
  CHAR_INFO frame[kRows * kCols];
  int shown_col = 0, shown_row = 0;
  const uint8_t* cells = nullptr;
  int cur_col = 1, cur_row = 1;
  InputQueue queue;
  bool pointer = false;  // the editor wants clicks and the paste key
  uint32_t buttons = 0;  // the mouse buttons down at the last record
  HANDLE break_event = nullptr, close_event = nullptr;  // close: the console is going away
  int tone_hz = 0;
  PaletteKeep palette;
  HANDLE user_out = INVALID_HANDLE_VALUE;  // the user's buffer while the program draws on one of its own
  uint8_t at_notice[kScreenBytes];  // the cells as they were when the notice came
};

Win w;

volatile LONG g_break = 0, g_restored = 0, g_closing = 0;

// How long the control handler waits for the main thread to keep the message aside: under Windows' 5 s at a close.
constexpr DWORD kCloseWaitMs = 4000;

void read_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(w.out, &info)) return;
  w.left = info.srWindow.Left;
  w.top = info.srWindow.Top;
  w.buffer_width = info.dwSize.X;
  view_resize(w.view, info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1);
}

COORD at(int col, int row) {
  return COORD{static_cast<SHORT>(w.left + col - 1), static_cast<SHORT>(w.top + row - 1)};
}

// Blanks the rows of the window in the colours found at start.
void clear_window_rows() {
  DWORD done = 0;
  const DWORD n = static_cast<DWORD>(w.buffer_width) * static_cast<DWORD>(w.view.rows);
  const COORD from{0, w.top};
  FillConsoleOutputCharacterW(w.out, L' ', n, from, &done);
  FillConsoleOutputAttribute(w.out, w.saved_attr, n, from, &done);
}

void show_notice() {
  const bool first = w.view.notice_rows == 0;
  if (!view_notice_due(w.view)) return;
  if (first) std::memcpy(w.at_notice, w.cells, kScreenBytes);
  clear_window_rows();
  NoticeLines lines;
  notice_lines(w.view.cols, w.view.rows, lines);
  for (int i = 0; i < lines.count; ++i) {
    wchar_t text[sizeof lines.text];
    for (int k = 0; k < lines.len[i]; ++k) text[k] = static_cast<wchar_t>(lines.text[lines.at[i] + k]);
    DWORD done = 0;
    WriteConsoleOutputCharacterW(w.out, text, static_cast<DWORD>(lines.len[i]), at(1, i + 1), &done);
  }
  SetConsoleCursorPosition(w.out, at(1, 1));
  w.shown_valid = false;
}

// The rows shown whose cells differ from what the console shows go out in one call; the cursor moves if it changed.
void draw() {
  if (!w.cells) return;
  if (w.view.too_small) {
    show_notice();
    return;
  }
  // The notice leaves shown_valid false, so its rows are cleared too.
  if (view_follow(w.view, w.cur_row)) w.shown_valid = false;
  if (!w.shown_valid) clear_window_rows();
  // Screen rows from 0; the window's row 0 shows screen row `skip`.
  const int skip = w.view.top - 1;
  int first = kRows, last = -1;
  for (int row = skip; row < skip + w.view.shown_rows; ++row) {
    const int at_row = cell_offset(1, row + 1);
    if (w.shown_valid && std::memcmp(w.cells + at_row, w.shown + at_row, kRowBytes) == 0) continue;
    if (row < first) first = row;
    last = row;
  }
  if (last >= 0) {
    for (int i = first * kCols; i < (last + 1) * kCols; ++i) {
      w.frame[i].Char.UnicodeChar = static_cast<WCHAR>(cp437_to_unicode(w.cells[i * kCellBytes]));
      // The console has no blinking: bit 7 would brighten the background.
      w.frame[i].Attributes = static_cast<WORD>(w.cells[i * kCellBytes + 1] & 0x7F);
    }
    SMALL_RECT region{w.left, static_cast<SHORT>(w.top + first - skip), static_cast<SHORT>(w.left + kCols - 1),
                      static_cast<SHORT>(w.top + last - skip)};
    WriteConsoleOutputW(w.out, w.frame + first * kCols, COORD{kCols, static_cast<SHORT>(last - first + 1)},
                        COORD{0, 0}, &region);
    std::memcpy(w.shown + cell_offset(1, first + 1), w.cells + cell_offset(1, first + 1),
                static_cast<std::size_t>(last - first + 1) * kRowBytes);
  }
  if (!w.shown_valid || w.shown_col != w.cur_col || w.shown_row != w.cur_row) {
    SetConsoleCursorPosition(w.out, at(w.cur_col, w.cur_row - skip));
    w.shown_col = w.cur_col;
    w.shown_row = w.cur_row;
  }
  w.shown_valid = true;
}

// Below the notice: the last words on lines of their own, then the shell on a fresh line.
void put_last_words() {
  NoticeLines lines;
  notice_lines(w.view.cols, w.view.rows, lines);
  SetConsoleCursorPosition(w.out, at(1, std::max(lines.count, 1)));
  console_write(w.out, L"\r\n");
  const State& s = state();
  const LastWords words = view_last_words(w.cells, w.at_notice, s.win_x1, s.win_y1, s.win_x2, w.cur_row);
  for (int row = words.first; row <= words.last; ++row) {
    wchar_t text[kCols + 2];
    int n = 0;
    for (int col = words.x1; col <= words.x2; ++col)
      text[n++] = static_cast<wchar_t>(cp437_to_unicode(w.cells[cell_offset(col, row)]));
    while (n > 0 && (text[n - 1] == L' ' || text[n - 1] == 0)) --n;
    text[n++] = L'\r';
    text[n++] = L'\n';
    console_write(w.out, {text, static_cast<std::size_t>(n)});
  }
}

// Leaves the picture readable, the cursor below it, the console as found. Once only: the control handler's thread
// and the program may both come. keep_palette: the colour table is given back later, by the caller.
void restore_console(bool keep_palette = false) {
  if (w.in == INVALID_HANDLE_VALUE || InterlockedExchange(&g_restored, 1) != 0) return;
  if (w.user_out != INVALID_HANDLE_VALUE) {
    fit_buffer_close(w.out, w.user_out);
    w.out = w.user_out;
    read_size();
  }
  if (!w.view.too_small && w.shown_valid) {
    const ExitPlace place = view_exit_place(w.view, w.cells, w.cur_row);
    SetConsoleCursorPosition(w.out, at(1, place.row));
    if (place.line_feed) console_write(w.out, L"\r\n");
  }
  SetConsoleTextAttribute(w.out, w.saved_attr);
  if (w.view.too_small && w.view.notice_rows > 0 && w.cells) put_last_words();
  if (!keep_palette) palette_give_back(w.palette, console_palette_ops(w.out));
  SetConsoleCursorInfo(w.out, &w.saved_cursor);
  SetConsoleMode(w.in, w.saved_in_mode);
  SetConsoleMode(w.out, w.saved_out_mode);
}

// Ctrl+C and Ctrl+Break are the break key; closing the console, logoff and shutdown end the program, the message
// kept aside first. This thread only tells the main one, which may be changing the message; it saves at its next
// wait (never long) and ends the process; failing that, the console is given back here for the default handler.
BOOL WINAPI on_control(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    InterlockedExchange(&g_break, 1);
    SetEvent(w.break_event);
    return TRUE;
  }
  InterlockedExchange(&g_closing, 1);
  SetEvent(w.close_event);
  Sleep(kCloseWaitMs);
  restore_console();
  return FALSE;  // the default handler ends the process
}

// The message kept aside, the console given back, the process ended.
[[noreturn]] void end_kept(UINT status) {
  run_hangup_save();
  restore_console();
  ExitProcess(status);
}

// After the control handler said the console goes away: ended on the main thread with the default handler's status.
void check_closing() {
  if (g_closing != 0) end_kept(STATUS_CONTROL_C_EXIT);
}

void take_mouse(const MOUSE_EVENT_RECORD& m) {
  const WinMouse rec{m.dwMousePosition.X, m.dwMousePosition.Y, m.dwButtonState, m.dwEventFlags};
  const bool press = win_left_press(w.buttons, rec);
  if ((rec.flags & (winmouse::kWheeled | winmouse::kHWheeled)) == 0) w.buttons = rec.buttons;
  if (!press || !w.pointer || w.view.too_small || !w.shown_valid) return;
  InputEvent e;
  if (!win_screen_cell(WinView{w.left, w.top, w.view.top, w.view.shown_rows}, rec.x, rec.y, e.col, e.row)) return;
  e.kind = InputEvent::kClick;
  queue_push(w.queue, e);
}

void take_record(const INPUT_RECORD& r) {
  if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    read_size();
    w.shown_valid = false;
    draw();
  }
  if (r.EventType == MOUSE_EVENT) take_mouse(r.Event.MouseEvent);
  if (r.EventType != KEY_EVENT) return;
  const KEY_EVENT_RECORD& e = r.Event.KeyEvent;
  const WinKey k{e.bKeyDown != 0, e.wVirtualKeyCode, e.wVirtualScanCode, static_cast<char16_t>(e.uChar.UnicodeChar),
                 static_cast<uint32_t>(e.dwControlKeyState)};
  InputEvent pc;
  if (!win_key_map(k, pc.key)) return;
  const bool paste_key = win_key_is_paste(k);
  for (int i = 0; i < std::max<int>(e.wRepeatCount, 1); ++i) queue_push(w.queue, pc, paste_key);
}

}  // namespace

BackendOpened backend_open() {
  w.in = open_console(L"CONIN$", &w.saved_in_mode);
  w.out = open_console(L"CONOUT$", &w.saved_out_mode);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (w.in == INVALID_HANDLE_VALUE || w.out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(w.out, &info)) {
    if (w.in != INVALID_HANDLE_VALUE) CloseHandle(w.in);
    if (w.out != INVALID_HANDLE_VALUE) CloseHandle(w.out);
    w.in = w.out = INVALID_HANDLE_VALUE;
    return {0, "needs a console, and there is none"};
  }
  w.saved_attr = info.wAttributes;
  GetConsoleCursorInfo(w.out, &w.saved_cursor);
  w.break_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  w.close_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_control, TRUE);

  // Keys as records, Ctrl+C among them; quick edit as found.
  SetConsoleMode(w.in, win_input_mode(w.saved_in_mode, false));
  grow_window(w.out);
  if (const HANDLE fitted = fit_buffer_open(w.out); fitted != INVALID_HANDLE_VALUE) {
    w.user_out = w.out;
    w.out = fitted;
  }
  const CONSOLE_CURSOR_INFO cursor{w.saved_cursor.dwSize, TRUE};
  SetConsoleCursorInfo(w.out, &cursor);

  // The PC's picture in the PC's colours, whatever the user's table.
  palette_take(w.palette, console_palette_ops(w.out));
  read_size();
  return {w.view.rows, nullptr};
}

void backend_report(const char* line) {
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(std::strlen(line)), &done, nullptr);
}

void backend_present(const uint8_t* cells, int cursor_col, int cursor_row) {
  w.cells = cells;
  w.cur_col = cursor_col;
  w.cur_row = cursor_row;
  check_closing();
  draw();
}

// Keys, clicks and the paste key's text; the console's own paste (its menu's Paste) comes as the keys it types.
InputEvent backend_next_input(bool paste_welcome) {
  for (;;) {
    InputEvent e;
    // The paste key pastes only while editing, when pointer input is on.
    if (queue_pop(w.queue, w.pointer && paste_welcome, read_clipboard_text, e)) return e;
    check_closing();
    if (InterlockedExchange(&g_break, 0) != 0) {
      ResetEvent(w.break_event);
      e.key.brk = true;
      return e;
    }
    const HANDLE waits[3] = {w.in, w.break_event, w.close_event};
    const DWORD r = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0 + 1 || r == WAIT_OBJECT_0 + 2) continue;
    INPUT_RECORD recs[16];
    DWORD got = 0;
    // The console stopped answering: nothing more can be shown.
    if (r != WAIT_OBJECT_0 || !ReadConsoleInputW(w.in, recs, 16, &got)) end_kept(1);
    for (DWORD i = 0; i < got; ++i) take_record(recs[i]);
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(w.in, &waiting) || waiting == 0) queue_burst_end(w.queue);
  }
}

void backend_pointer_input(bool on) {
  if (on == w.pointer) return;
  w.pointer = on;
  w.buttons = 0;
  SetConsoleMode(w.in, win_input_mode(w.saved_in_mode, on));
}

bool backend_break_requested() { return g_break != 0; }

// Beep plays a tone for a given time, so a tone sounds during the waits after it; one without a wait is not heard.
void backend_tone(int hz) { w.tone_hz = hz; }

void backend_bell() { console_write(w.out, L"\a"); }

void backend_wait_ms(int ms) {
  if (ms <= 0) return;
  // Beep takes 37-32767 Hz and fails where there is no sound; lower tones and failed ones leave the wait silent.
  const int hz = std::min(w.tone_hz, 32767);
  if (!(hz >= 37 && Beep(static_cast<DWORD>(hz), static_cast<DWORD>(ms))))
    WaitForSingleObject(w.close_event, static_cast<DWORD>(ms));
  check_closing();
}

// In a window of its own the report waits for a key; closing the window then ends the program at once: nothing to keep.
void backend_exit(int status) {
  draw();
  // The report keeps the PC's colours while it waits for the key.
  restore_console(true);
  const bool held = hold_lone_window(w.close_event);
  palette_give_back(w.palette, console_palette_ops(w.out));
  if (!held) ExitProcess(static_cast<UINT>(status));
  std::exit(status);
}

}  // namespace con
