/*
 * Keeps waiting inputs in arrival order in a fixed array, and turns a welcome paste key into a
 * begin, its characters one per pop, then an end.
 */
#include "console/windows/input_queue.h"

#include "console/pc/keycodes.h"

namespace con {

void queue_push(InputQueue& q, const InputEvent& e, bool paste_key) {
  const bool key = e.kind == InputEvent::kKey && !e.key.brk && e.key.scan == 0;
  // Read before after_cr is overwritten: of CR, LF, LF the first LF is dropped and clears the
  // flag, so the second is kept.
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
      // An empty paste still gets its end, as paste_at 0 is not below paste_len 0.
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
  q.paste_len = read_text(q.paste, InputQueue::kPasteMax);
  q.paste_at = 0;
  out.kind = InputEvent::kPasteBegin;
  return true;
}

}  // namespace con
