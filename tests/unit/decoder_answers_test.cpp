// The terminal's answers through the key decoder: events of their own,
// never keys; a cursor report only while one is due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/keydecode_util.h"

using namespace keytest;  // NOLINT: the decoder tests' shared helpers

namespace {

// What the decoder makes of the terminal's answers, and of the same bytes as
// keys: a cursor report has the shape of a modified F3, so it is one only
// while a report is due.
using con::decoder_feed;
using con::InputEvent;
using con::VtEvent;

VtEvent Key(const KeyEvent& k) {
  VtEvent e;
  e.input.key = k;
  return e;
}
VtEvent Report(int row, int col) {
  VtEvent e;
  e.kind = VtEvent::kCursorReport;
  e.row = row;
  e.col = col;
  return e;
}
VtEvent Flags(int flags) {
  VtEvent e;
  e.kind = VtEvent::kKeyboardFlags;
  e.flags = flags;
  return e;
}
VtEvent Attributes(int device_class) {
  VtEvent e;
  e.kind = VtEvent::kDeviceAttributes;
  e.flags = device_class;
  return e;
}

std::string show_input(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::kKey: return show({e.key});
    case InputEvent::kClick: return "click " + std::to_string(e.col) + "," + std::to_string(e.row) + " ";
    case InputEvent::kPasteBegin: return "paste[ ";
    case InputEvent::kPasteChar: return "U+" + std::to_string(static_cast<uint32_t>(e.ch)) + " ";
    case InputEvent::kPasteEnd: return "]paste ";
  }
  return "?";
}

std::string show_events(const std::vector<VtEvent>& events) {
  std::string s;
  for (const VtEvent& e : events) {
    switch (e.kind) {
      case VtEvent::kInput: s += show_input(e.input); break;
      case VtEvent::kCursorReport: s += "report " + std::to_string(e.row) + ";" + std::to_string(e.col) + " "; break;
      case VtEvent::kKeyboardFlags: s += "flags " + std::to_string(e.flags) + " "; break;
      case VtEvent::kDeviceAttributes: s += "attributes " + std::to_string(e.flags) + " "; break;
    }
  }
  return s.empty() ? "(none)" : s;
}

TEST(KeyDecode, AnswersAreEventsOfTheirOwn) {
  const std::string long_number(6, '1');
  const struct {
    std::string bytes;
    int due;  // reports asked for before the bytes came
    std::vector<VtEvent> events;
    int due_after;
  } cases[] = {
      {E + "[12;40R", 1, {Report(12, 40)}, 0},
      {E + "[25;80R", 3, {Report(25, 80)}, 2},
      {E + "[;R", 1, {Report(0, 0)}, 0},
      {E + "[12;40R", 0, {}, 0},                     // nobody asked: dropped
      {E + "[1;2R", 1, {Report(1, 2)}, 0},           // due: a report
      {E + "[1;2R", 0, {Key(X(86))}, 0},             // not due: Shift+F3
      {E + "[1;5R", 1, {Report(1, 5)}, 0},
      {E + "[1;5R", 0, {Key(X(96))}, 0},             // Ctrl+F3
      {E + "[R", 1, {Key(X(61))}, 1},                // F3 even while due
      {E + "[5R", 1, {Key(X(61))}, 1},
      {E + "OR", 1, {Key(X(61))}, 1},
      {E + "[1;2;3R", 1, {Key(X(86))}, 1},           // three fields: no report, Shift+F3
      {E + "[12:1;40R", 1, {}, 1},                   // sub-parameters: no report
      {E + "[" + long_number + ";40R", 1, {}, 1},    // a number no terminal has
      {E + "[12;" + long_number + "R", 1, {}, 1},
      {E + "[?12;40R", 1, {}, 1},                    // private: no report
      {E + "[?1u", 0, {Flags(1)}, 0},
      {E + "[?1u", 2, {Flags(1)}, 2},                // flags are no report
      {E + "[?u", 0, {Flags(0)}, 0},
      {E + "[?31u", 0, {Flags(31)}, 0},
      {E + "[?1;2u", 0, {}, 0},
      {E + "[97u", 0, {Key(K('a'))}, 0},             // no marker: kitty's key a
      {E + "[12;40R" + E + "[13;41R", 2, {Report(12, 40), Report(13, 41)}, 0},
      {E + "[12;40R" + E + "[1;2R", 1, {Report(12, 40), Key(X(86))}, 0},
      {"a" + E + "[3;5Rb", 1, {Key(K('a')), Report(3, 5), Key(K('b'))}, 0},
      {E + E + "[3;5R", 1, {Key(K(27)), Report(3, 5)}, 0},  // a lone ESC, then the report
      {E + "[A" + E + "[?1u" + E + "[2;7R", 1, {Key(X(72)), Flags(1), Report(2, 7)}, 0},
      // Shapes of Alt keys, which the legacy encoding reads as ESC and a key
      {E + "[1;3R", 1, {Report(1, 3)}, 0},
      {E + "[1;3R", 0, {Key(K(27)), Key(X(61))}, 0},
      {E + "[1;7R", 1, {Report(1, 7)}, 0},
      {E + "[1;1R", 1, {Report(1, 1)}, 0},
      {E + "[1;1R", 0, {}, 0},
      {E + E + "[1;3R", 1, {Key(K(27)), Report(1, 3)}, 0},  // after ESC
      {E + "[1;1R" + E + "[1;2R" + E + "[1;6R", 3, {Report(1, 1), Report(1, 2), Report(1, 6)}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.bytes) + " with " + std::to_string(c.due) + " due");
    KeyDecoder d;
    d.reports_due = c.due;
    std::vector<VtEvent> got;
    for (unsigned char b : c.bytes) {
      VtEvent out[con::kDecoderMaxEvents];
      const int n = decoder_feed(d, b, out);
      ASSERT_GE(n, 0);
      ASSERT_LE(n, 2);
      got.insert(got.end(), out, out + n);
    }
    EXPECT_EQ(show_events(got), show_events(c.events));
    EXPECT_EQ(d.reports_due, c.due_after);
    EXPECT_FALSE(decoder_pending(d));
  }
}

// The primary device attributes answer is always an answer, asked for or
// not, however long; each one counts down the answers due.
TEST(KeyDecode, DeviceAttributesAreAnAnswer) {
  std::string many_fields = "64";
  for (int i = 0; i < 40; ++i) many_fields += ";" + std::to_string(i);
  const struct {
    std::string bytes;
    int due;
    std::vector<VtEvent> events;
    int due_after;
  } cases[] = {
      {E + "[?62;22c", 1, {Attributes(62)}, 0},
      {E + "[?1;2c", 1, {Attributes(1)}, 0},
      {E + "[?6c", 0, {Attributes(6)}, 0},           // nobody asked: still no key
      {E + "[?c", 1, {Attributes(0)}, 0},
      {E + "[?62;22c", 2, {Attributes(62)}, 1},
      {E + "[?" + many_fields + "c", 1, {Attributes(64)}, 0},  // longer than the decoder holds
      {E + "[?62;22c" + "x", 1, {Attributes(62), Key(K('x'))}, 0},
      {E + "[12;40R" + E + "[?62;c", 1, {Report(12, 40), Attributes(62)}, 0},
      {E + "[>41;379;0c", 1, {}, 1},                 // secondary attributes: not this answer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(printable(c.bytes) + " with " + std::to_string(c.due) + " due");
    KeyDecoder d;
    d.reports_due = 1;
    d.attributes_due = c.due;
    std::vector<VtEvent> got;
    for (unsigned char b : c.bytes) {
      VtEvent out[con::kDecoderMaxEvents];
      const int n = decoder_feed(d, b, out);
      got.insert(got.end(), out, out + n);
    }
    EXPECT_EQ(show_events(got), show_events(c.events));
    EXPECT_EQ(d.attributes_due, c.due_after);
    EXPECT_FALSE(decoder_pending(d));
  }
}

// An answer begun waits the answer's wait for its rest, and one cut short
// even so is dropped rather than typed, due or not: no key starts ESC [ ?.
// Its rest within the wait completes it, and an answer no question asked
// for leaves the count at 0.
TEST(KeyDecode, DeviceAttributesCutShortAreNeverTyped) {
  for (const std::string& part : {E + "[?", E + "[?6", E + "[?62;2", E + "[?62;22;"}) {
    for (const int due : {1, 0}) {
      SCOPED_TRACE(printable(part) + ", " + std::to_string(due) + " due");
      KeyDecoder d;
      d.attributes_due = due;
      Keys got;
      feed(d, part, got);
      EXPECT_EQ(decoder_wait_ms(d), con::kAnswerWaitMs);
      timeout(d, got);
      EXPECT_EQ(show(got), show({}));
      EXPECT_FALSE(decoder_pending(d));
      EXPECT_EQ(d.attributes_due, due);

      std::vector<VtEvent> events;
      const std::string whole = E + "[?62;22;c";
      for (unsigned char b : part + whole.substr(part.size()) + "k") {
        VtEvent out[con::kDecoderMaxEvents];
        const int n = decoder_feed(d, b, out);
        events.insert(events.end(), out, out + n);
      }
      ASSERT_EQ(events.size(), 2u);
      EXPECT_EQ(events[0].kind, VtEvent::kDeviceAttributes);
      EXPECT_EQ(events[1].kind, VtEvent::kInput);
      EXPECT_EQ(events[1].input.kind, InputEvent::kKey);
      EXPECT_EQ(events[1].input.key.code, 'k');
      EXPECT_EQ(d.attributes_due, 0);
    }
  }
}

// The keys-only reader sees the keys of the same bytes and no answer.
TEST(KeyDecode, KeysOnlyReaderDropsTheAnswers) {
  KeyDecoder d;
  d.reports_due = 1;
  Keys got;
  feed(d, "x" + E + "[?1u" + E + "[1;2R" + E + "[1;2R", got);
  EXPECT_EQ(show(got), show({K('x'), X(86)}));
  EXPECT_EQ(d.reports_due, 0);
}

}  // namespace
