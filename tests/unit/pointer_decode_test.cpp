// Mouse reports and bracketed paste through the key decoder: whole, split
// and cut short, and what the keys-only reader makes of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/vt/keydecode.h"

namespace {

using con::InputEvent;
using con::KeyDecoder;
using con::VtEvent;

// Gives each event a short distinct text, so a whole sequence compares as one string. Pasted
// characters show as "U+" with a decimal number: the box corner U+2554 reads "U+9556", while the
// same letter typed as a key shows its bare code.
std::string show(const VtEvent& v) {
  if (v.kind != VtEvent::kInput) return "answer";
  const InputEvent& e = v.input;
  switch (e.kind) {
    case InputEvent::kKey:
      // Code 0 marks a key known by its scan code, so F1 shows as "0+59".
      return e.key.code ? std::to_string(e.key.code) : "0+" + std::to_string(e.key.scan);
    case InputEvent::kClick: return "click " + std::to_string(e.col) + "," + std::to_string(e.row);
    case InputEvent::kPasteBegin: return "[";
    case InputEvent::kPasteChar: return "U+" + std::to_string(static_cast<uint32_t>(e.ch));
    case InputEvent::kPasteEnd: return "]";
    default: return "answer";
  }
}

// "|" in the input stands for the wait running out.
std::string decode(const std::string& input, KeyDecoder& d) {
  std::string s;
  auto put = [&](const VtEvent* ev, int n) {
    // The blank after every event lets the outputs of successive calls be joined and still equal
    // that of a single call.
    for (int i = 0; i < n; ++i) s += show(ev[i]) + " ";
  };
  for (unsigned char b : input) {
    VtEvent ev[con::kDecoderMaxEvents];
    // The timeout is called directly, so no real time passes. The bar itself never reaches the
    // decoder and cannot be used as data in these streams.
    if (b == '|') {
      put(ev, con::decoder_timeout(d, ev));
      continue;
    }
    const int n = con::decoder_feed(d, b, ev);
    EXPECT_LE(n, con::kDecoderMaxEvents);
    put(ev, n);
  }
  return s;
}

// Starts from a new decoder and drops its state afterwards; to continue a stream over several
// calls, pass the same decoder to the other form.
std::string decode(const std::string& input) {
  KeyDecoder d;
  return decode(input, d);
}

// In ESC [M b% the blank is button 0, b is 98 - 32 = 66 and % is 37 - 32 = 5. The three bytes
// after ESC [M are data whatever they look like, so ESC [A there is no arrow key. A timeout drops
// an unfinished report, but a paste first gives out its held text and then its end.
TEST(PointerDecode, Table) {
  struct Case {
    const char* name;
    std::string input;
    std::string events;
  } cases[] = {
      {"SGR press", "\x1b[<0;66;5M|", "click 66,5 "},
      {"SGR press and release", "\x1b[<0;66;5M\x1b[<0;66;5m|", "click 66,5 "},
      {"SGR other buttons, wheel, motion", "\x1b[<2;66;5M\x1b[<1;6;5M\x1b[<64;6;5M\x1b[<65;6;5M\x1b[<32;6;5M|", ""},
      {"SGR with Ctrl", "\x1b[<16;1;25M|", "click 1,25 "},
      {"SGR malformed", "\x1b[<0;66M\x1b[<0;;5M\x1b[<;66;5M|", ""},
      {"SGR then a key", "\x1b[<0;66;5Ma|", "click 66,5 97 "},
      {"X10 press", "\x1b[M !!|", "click 1,1 "},
      {"X10 press at (66, 5)", "\x1b[M b%|", "click 66,5 "},
      {"X10 release and wheel", "\x1b[M#b%\x1b[M`b%|", ""},
      {"X10 bytes past 127", "\x1b[M \xff\xff|", "click 223,223 "},
      {"X10 bytes that look like keys", "\x1b[M\x1b[A|", ""},
      {"X10 then keys", "\x1b[M !!ab|", "click 1,1 97 98 "},
      {"X10 cut short", "\x1b[M !|a|", "97 "},
      {"SGR cut short", "\x1b[<0;6|a|", "97 "},
      {"paste", "\x1b[200~ab\x1b[201~|", "[ U+97 U+98 ] "},
      {"paste with line breaks", "\x1b[200~a\r\nb\x1b[201~", "[ U+97 U+13 U+10 U+98 ] "},
      {"paste of box characters", "\x1b[200~\xe2\x95\x94\xe2\x95\x90\x1b[201~", "[ U+9556 U+9552 ] "},
      {"paste ends inside a character", "\x1b[200~a\xe2\x95\x1b[201~", "[ U+97 U+65533 ] "},
      {"paste with keys inside", "\x1b[200~\x1bOP\x03\x1b[201~", "[ U+27 U+79 U+80 U+3 ] "},
      {"paste with a report inside", "\x1b[200~\x1b[<0;1;1M\x1b[201~", "[ U+27 U+91 U+60 U+48 U+59 U+49 U+59 U+49 U+77 ] "},
      {"paste never closed", "\x1b[200~ab|c", "[ U+97 U+98 ] 99 "},
      {"paste cut inside a character", "\x1b[200~\xe2\x95|", "[ U+65533 ] "},
      {"paste cut inside its closing", "\x1b[200~a\x1b[20|", "[ U+97 U+27 U+91 U+50 U+48 ] "},
      {"keys after a paste", "\x1b[200~x\x1b[201~\x1bOP|", "[ U+120 ] 0+59 "},
      {"a closing alone", "\x1b[201~a|", "97 "},
      {"ESC then a click", "\x1b\x1b[<0;66;5M|", "27 click 66,5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    EXPECT_EQ(decode(c.input, d), c.events);
    // Whatever the input, malformed or cut short, nothing may stay held that could swallow the
    // next key.
    EXPECT_FALSE(con::decoder_pending(d));
  }
}

// The wait for the rest of a form: the short ESC wait before a mouse
// report shows it is one (ESC [ alone may be ESC then '['), longer once it
// does, longest inside a paste.
TEST(PointerDecode, WaitsForTheRest) {
  struct Case {
    // Fed without a bar, so the decoder stops in the middle of the form; -1 means that nothing is
    // held and there is nothing to wait for.
    std::string held;
    int wait;
  } cases[] = {
      {"", -1},
      {"\x1b", con::kEscWaitMs},
      {"\x1b[", con::kEscWaitMs},
      {"\x1b[<", con::kSequenceWaitMs},
      {"\x1b[<0;6", con::kSequenceWaitMs},
      {"\x1b[M", con::kSequenceWaitMs},
      {"\x1b[M b", con::kSequenceWaitMs},
      {"\x1b[200~", con::kPasteWaitMs},
      {"\x1b[200~ab\x1b[2", con::kPasteWaitMs},
      {"\x1b[200~ab\x1b[201~", -1},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    // Called for the state it leaves in d; the events are of no interest here.
    decode(c.held, d);
    EXPECT_EQ(con::decoder_wait_ms(d), c.wait) << decode(c.held);
  }
  // The table compares against the constants by name and would pass if they were all equal, so
  // their order is checked separately.
  EXPECT_GT(con::kSequenceWaitMs, con::kEscWaitMs);
  EXPECT_GT(con::kPasteWaitMs, con::kSequenceWaitMs);
}

// However the stream is cut (within the waits), the same events come.
TEST(PointerDecode, EveryWayOfCuttingTheStream) {
  const std::string stream =
      "a\x1b[<0;66;5M\x1b[M b%\x1b[200~\xe2\x95\x94\r\n\x1b[201~\x1b[<0;66;5mb\x1bOP";
  // The bar comes only at the very end, here and in the loop: a timeout at a cut would break off
  // the form being held.
  const std::string whole = decode(stream + "|");
  EXPECT_EQ(whole, "97 click 66,5 click 66,5 [ U+9556 U+13 U+10 ] 98 0+59 ");
  for (size_t i = 1; i < stream.size(); ++i) {
    // Starting at i + 1 keeps all three pieces nonempty. The stream has 48 bytes, which makes 1081
    // pairs of cuts.
    for (size_t j = i + 1; j < stream.size(); ++j) {
      KeyDecoder d;
      std::string got = decode(stream.substr(0, i), d);
      got += decode(stream.substr(i, j - i), d);
      got += decode(stream.substr(j) + "|", d);
      // Stops at the first difference, as one fault would otherwise be reported for a great many
      // cuts.
      ASSERT_EQ(got, whole) << "cut at " << i << " and " << j;
    }
  }
}

// The keys-only reader (exectest's wait, the answers' reader) sees the keys
// around reports and pastes and nothing of them.
TEST(PointerDecode, KeysOnlyReaderSkipsThem) {
  // The bytes inside the forms include ordinary characters, such as the ! of the X10 report and
  // the pasted "hi"; only the z, code 122, lies outside them.
  const std::string stream = "\x1b[<0;66;5M\x1b[M !!\x1b[200~hi\x1b[201~z";
  KeyDecoder d;
  std::string keys;
  for (unsigned char b : stream) {
    con::KeyEvent out[2];
    const int n = con::decoder_feed_keys(d, b, out);
    for (int i = 0; i < n; ++i) keys += std::to_string(out[i].code) + " ";
  }
  EXPECT_EQ(keys, "122 ");
}

}  // namespace
