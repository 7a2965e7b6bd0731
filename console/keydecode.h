// Turns the bytes a terminal sends into PC key codes, and its answers to
// questions (cursor reports, keyboard flags) into events of their own. Pure:
// time reaches it only through decoder_timeout, so every form is
// table-tested without a tty.
#pragma once

#include <cstddef>
#include <cstdint>

namespace con {

// How long the rest of an escape sequence may lag behind its first byte;
// after that decoder_timeout is called, and a lone ESC is the ESC key. A
// UTF-8 character's rest is waited for as long as it takes.
inline constexpr int kEscWaitMs = 50;

// The same for the rest of a cursor report while one is due: on a slow
// link an answer may come in pieces.
inline constexpr int kAnswerWaitMs = 1000;

// The most bytes of one unfinished form the decoder holds; a timeout gives
// at most this many keys.
inline constexpr int kDecoderHold = 64;

// A key as the PC keyboard gives it: code, or code 0 and a scan code.
struct KeyEvent {
  uint8_t code = 0;
  uint8_t scan = 0;
  bool brk = false;  // a break requested from outside, not a key
  bool operator==(const KeyEvent&) const = default;
};

// What the decoder makes of a complete form: a key or an answer.
struct InputEvent {
  enum Kind : uint8_t {
    kKey,
    kCursorReport,   // CSI row ; col R, to a CSI 6 n
    kKeyboardFlags,  // CSI ? flags u, to kitty's keyboard query
  };
  Kind kind = kKey;
  KeyEvent key;          // kKey
  int row = 0, col = 0;  // kCursorReport
  int flags = 0;         // kKeyboardFlags
  bool operator==(const InputEvent&) const = default;
};

struct KeyDecoder {
  uint8_t buf[kDecoderHold];
  std::size_t len = 0;
  bool utf8 = true;  // false: bytes 128-255 are Latin-1 characters
  // kitty's keyboard protocol is on: ESC and Alt+key come as forms of their
  // own. Off (the legacy encoding), Alt+key is read as ESC then the key,
  // and ESC [ P is st's Del rather than kitty's F1.
  bool kitty = false;
  // Cursor reports asked for and not yet come. A report has the shape of a
  // modified F3 (CSI 1 ; 2 R is Shift+F3 too), so CSI n ; m R is read as a
  // report only while one is due; each one read counts this down.
  int reports_due = 0;
};

// Feeds one byte. Returns the number of events completed (0-2) into out.
int decoder_feed_events(KeyDecoder& d, uint8_t byte, InputEvent out[2]);

// The same for a reader that wants keys only: answers are dropped.
int decoder_feed(KeyDecoder& d, uint8_t byte, KeyEvent out[2]);

// No further byte came within decoder_wait_ms: a lone ESC becomes key 27,
// an unfinished sequence ESC followed by its bytes as keys. Returns the
// number of keys (0 to kDecoderHold).
int decoder_timeout(KeyDecoder& d, KeyEvent out[kDecoderHold]);

// How long to wait for the next byte before decoder_timeout: -1 for no
// limit (nothing held, or part of a UTF-8 character), else kEscWaitMs, or
// kAnswerWaitMs for what begins like a cursor report while one is due.
int decoder_wait_ms(const KeyDecoder& d);

// True while bytes of an unfinished form are held.
inline bool decoder_pending(const KeyDecoder& d) { return d.len > 0; }

// The Linux console sends the same bytes for Ctrl+End as for End. Given a
// decoded key, asks shift_state() (the console's modifier bits, -1 when
// unknown) only for End, and turns End with Ctrl held into Ctrl+End.
KeyEvent console_refine_key(KeyEvent k, int (*shift_state)());

}  // namespace con
