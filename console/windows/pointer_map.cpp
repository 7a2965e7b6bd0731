/*
 * Turns console mouse and key data into presses, screen cells, paste keys and code points, and
 * queues inputs. The functions before the queue keep no state: the caller passes the earlier
 * buttons, the view and the saved mode. A pop finishes a running paste before it takes the next
 * entry.
 */
#include "console/windows/pointer_map.h"

#include "console/pc/console.h"

namespace con {

bool win_left_press(uint32_t buttons_before, const WinMouse& m) {
  if ((m.flags & (winmouse::kMoved | winmouse::kWheeled | winmouse::kHWheeled)) != 0) return false;
  return (m.buttons & winmouse::kLeftButton) != 0 && (buttons_before & winmouse::kLeftButton) == 0;
}

bool win_screen_cell(const WinView& v, int x, int y, int& col, int& row) {
  // With top 100 and view_from 4, y 102 is window row 3 and screen row 6.
  const int r = y - v.top + 1;  // row in the window
  col = x - v.left + 1;
  row = r + v.view_from - 1;
  return col >= 1 && col <= kCols && r >= 1 && r <= v.shown_rows && row <= kRows;
}

uint32_t win_input_mode(uint32_t saved, bool pointer) {
  using namespace winmode;
  // kExtended is set so that leaving kQuickEdit out takes effect.
  if (pointer) return kWindow | kMouse | kExtended | (saved & kInsert);
  return kWindow | (saved & (kExtended | kQuickEdit | kInsert));
}

bool win_key_is_paste(const WinKey& k) {
  const bool ctrl = (k.ctrl & (winctl::kLeftCtrl | winctl::kRightCtrl)) != 0;
  const bool alt = (k.ctrl & (winctl::kLeftAlt | winctl::kRightAlt)) != 0;
  return k.down && k.vk == 'V' && ctrl && !alt;
}

int win_utf16_decode(const char16_t* s, int n, char32_t* out, int cap) {
  int got = 0;
  for (int i = 0; (n < 0 ? s[i] != 0 : i < n) && got < cap; ++i) {
    const char32_t u = s[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    // With n < 0 the unit after a high surrogate can be read: at worst it is the ending 0.
    if (high && (n < 0 || i + 1 < n) && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; ++i steps over the low half.
      out[got++] = 0x10000 + ((u - 0xD800) << 10) + (s[++i] - 0xDC00);
    } else {
      out[got++] = u >= 0xD800 && u <= 0xDFFF ? char32_t{0xFFFD} : u;
    }
  }
  return got;
}

void queue_push(InputQueue& q, const InputEvent& e, bool paste_key) {
  const bool key = e.kind == InputEvent::kKey && !e.key.brk && e.key.scan == 0;
  const bool cr_before = q.after_cr;
  q.after_cr = key && e.key.code == kCodeEnter;
  if (key && e.key.code == kCodeLineFeed && cr_before) return;
  if (q.count < InputQueue::kSize) q.items[q.count++] = InputQueue::Entry{e, paste_key};
}

bool queue_pop(InputQueue& q, bool paste_welcome, int (*read_text)(char32_t* out, int cap), InputEvent& out) {
  out = InputEvent{};
  if (q.paste_at >= 0) {
    if (q.paste_at < q.paste_len) {
      out.kind = InputEvent::kPasteChar;
      out.ch = q.paste[q.paste_at++];
    } else {
      out.kind = InputEvent::kPasteEnd;
      q.paste_at = -1;
    }
    return true;
  }
  if (q.count == 0) return false;
  const InputQueue::Entry first = q.items[0];
  for (int i = 1; i < q.count; ++i) q.items[i - 1] = q.items[i];
  --q.count;
  if (!first.paste_key || !paste_welcome) {
    out = first.e;
    return true;
  }
  // The text is read when the key is taken, not when it was pushed, and overwrites the last paste,
  // which has ended by now.
  q.paste_len = read_text(q.paste, InputQueue::kPasteMax);
  q.paste_at = 0;
  out.kind = InputEvent::kPasteBegin;
  return true;
}

}  // namespace con
