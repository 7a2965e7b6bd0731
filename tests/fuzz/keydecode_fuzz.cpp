// The key decoder under any byte stream, fed in arbitrary chunks with
// escape-wait timeouts between them and cursor reports asked for now and
// then. The stream comes from the front of the input, the chunk sizes,
// timeouts and questions from its back.
//
// Checked on every call: at most two keys and kDecoderMaxEvents events from
// a byte and no more keys from a timeout than the decoder holds, never more
// held than the buffer has room for nor than the bytes fed since it was
// last empty, only keys the PC keyboard can give (a character code, or 0
// and a scan code it has), never a break; an answer comes alone, a cursor
// report only while one is due and counting it down by one, the count never
// otherwise changed, and likewise a device attributes answer (due or not)
// counting its own count down to 0; a click only at a cell from (1, 1),
// paste characters only inside a paste opened and not yet closed; a byte
// that starts afresh and is not ESC or a UTF-8 lead is its own key at once;
// a timeout leaves nothing held but part of a UTF-8 character, which waits
// for its rest, and no paste open.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/vt/keydecode.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzzcheck::check;

// Scan codes of the PC keyboard's extended keys: Alt with letters, digits
// and punctuation, the function keys alone and with Shift, Ctrl and Alt, and
// the cursor block alone and with Ctrl and Alt.
struct ScanTable {
  bool valid[256] = {};
  void add(int from, int to) {
    for (int s = from; s <= to; ++s) valid[s] = true;
  }
  ScanTable() {
    add(1, 1);      // Alt+Esc
    add(3, 3);      // Ctrl+@
    add(14, 28);    // Alt+Backspace, Shift+Tab, Alt+Q..], Alt+Enter
    add(30, 41);    // Alt+A..`
    add(43, 53);    // Alt+\, Alt+Z../
    add(55, 55);    // Alt+keypad *
    add(59, 68);    // F1-F10
    add(71, 83);    // the cursor block and keypad
    add(84, 153);   // modified F-keys, Ctrl cursor keys, Alt digits, F11/F12
    add(155, 155);  // Alt+Left
    add(157, 157);  // Alt+Right
    add(159, 166);  // Alt+End..Alt+keypad Enter
  }
};
const ScanTable kScans;

void check_keys(const con::KeyEvent* keys, int n) {
  for (int i = 0; i < n; ++i) {
    check(!keys[i].brk, "the decoder made a break");
    if (keys[i].code == 0) check(kScans.valid[keys[i].scan], "a scan code no PC key has");
    else check(keys[i].scan == 0, "a character code with a scan code");
  }
}

// The key a byte gives when it arrives with nothing held, for the bytes
// that are a key on their own.
bool lone_key(uint8_t b, con::KeyEvent& k) {
  if (b == 0x1B || b >= 0x80) return false;
  k = b == 0 ? con::KeyEvent{0, 3, false} : con::KeyEvent{b == 127 ? uint8_t{8} : b, 0, false};
  return true;
}

// Bytes fed since the decoder last held nothing.
std::size_t g_since_empty = 0;

void feed(con::KeyDecoder& d, uint8_t b) {
  con::VtEvent ev[con::kDecoderMaxEvents];
  con::KeyEvent lone;
  // An LF right after a CR is the rest of that line end, no key.
  const bool line_end_rest = !con::decoder_pending(d) && b == '\n' && d.after_cr;
  const bool fresh = !con::decoder_pending(d) && lone_key(b, lone) && !line_end_rest;
  if (!con::decoder_pending(d)) g_since_empty = 0;
  ++g_since_empty;
  const int due = d.reports_due;
  const int attributes_due = d.attributes_due;
  const bool was_in_paste = d.in_paste;
  const int n = con::decoder_feed(d, b, ev);
  check(n >= 0 && n <= con::kDecoderMaxEvents, "a byte gave more events than the most there can be");
  check(d.len <= sizeof d.buf, "the decoder held more than its buffer");
  check(d.len <= g_since_empty, "the decoder holds bytes it was not given");
  int reports = 0, attributes = 0, keys = 0;
  bool open = was_in_paste;
  for (int i = 0; i < n; ++i) {
    if (ev[i].kind != con::VtEvent::kInput) {
      check(n == 1, "an answer came with another event");
      if (ev[i].kind == con::VtEvent::kDeviceAttributes)
        check(b == 'c', "a device attributes answer ended on another byte than c");
      else
        check(b == 'R' || b == 'u', "an answer ended on a byte no answer ends on");
      if (ev[i].kind == con::VtEvent::kCursorReport) {
        check(due > 0, "a cursor report while none was due");
        ++reports;
      }
      if (ev[i].kind == con::VtEvent::kDeviceAttributes) ++attributes;
      continue;
    }
    const con::InputEvent& e = ev[i].input;
    if (e.kind == con::InputEvent::kKey) {
      check_keys(&e.key, 1);
      check(++keys <= 2, "a byte gave more than two keys");
      continue;
    }
    if (e.kind == con::InputEvent::kClick) {
      check(n == 1 && e.col >= 1 && e.row >= 1, "a click not alone or off the screen's cells");
      continue;
    }
    if (e.kind == con::InputEvent::kPasteBegin) {
      check(n == 1 && !was_in_paste && d.in_paste, "a paste opened inside a paste");
      continue;
    }
    check(open, "paste text outside a paste");  // a paste's character or its end
    if (e.kind == con::InputEvent::kPasteEnd) open = false;
  }
  check(d.reports_due == due - reports, "the reports due changed without a report");
  check(d.attributes_due == (attributes_due > attributes ? attributes_due - attributes : 0),
        "the device attributes due changed without their answer");
  if (line_end_rest) check(n == 0 && !con::decoder_pending(d), "the LF of a CR LF gave something");
  if (fresh) {
    check(n == 1 && ev[0].kind == con::VtEvent::kInput && ev[0].input.kind == con::InputEvent::kKey &&
              ev[0].input.key == lone,
          "a lone byte was not its own key");
    check(!con::decoder_pending(d), "a lone byte was held");
  }
}

void time_out(con::KeyDecoder& d) {
  con::KeyEvent out[con::kDecoderHold];
  const int n = con::decoder_timeout_keys(d, out);
  check(n >= 0 && n <= con::kDecoderHold, "a timeout gave more keys than the decoder holds");
  check(!con::decoder_pending(d) || con::decoder_wait_ms(d) < 0, "a timeout left an escape sequence held");
  check(!d.in_paste && d.x10_need == 0, "a timeout left a paste open or a mouse report waiting");
  check_keys(out, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  con::KeyDecoder d;
  d.utf8 = !in.ConsumeBool();
  d.kitty = in.ConsumeBool();
  while (in.remaining_bytes() > 0) {
    const std::size_t chunk = in.ConsumeIntegralInRange<std::size_t>(1, 16);
    const bool wait = in.ConsumeBool();
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) d.reports_due = in.ConsumeIntegralInRange<int>(0, 3);
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) d.attributes_due = in.ConsumeIntegralInRange<int>(0, 1);
    for (const uint8_t b : in.ConsumeBytes<uint8_t>(chunk)) feed(d, b);
    if (wait) time_out(d);
  }
  // Whatever came before, the decoder is ready for the next key.
  time_out(d);
  feed(d, 'a');
  return 0;
}
