#include "console/windows/pointer_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using con::InputEvent;
using con::InputQueue;

namespace {

std::u32string g_clipboard;
int g_reads = 0;

int read_clipboard(char32_t* out, int cap) {
  ++g_reads;
  int n = 0;
  for (char32_t c : g_clipboard)
    if (n < cap) out[n++] = c;
  return n;
}

InputEvent key(uint8_t code) {
  InputEvent e;
  e.key.code = code;
  return e;
}

// The inputs handed out, in a short form: "k97" for a key, "c5,9" a click,
// "[" a paste's begin, the characters, "]" its end.
std::string drain(InputQueue& q, const std::vector<bool>& welcome) {
  std::string got;
  InputEvent e;
  for (std::size_t i = 0; queue_pop(q, i < welcome.size() ? welcome[i] : false, read_clipboard, e); ++i) {
    switch (e.kind) {
      case InputEvent::kKey: got += " k" + std::to_string(e.key.code); break;
      case InputEvent::kClick: got += " c" + std::to_string(e.col) + "," + std::to_string(e.row); break;
      case InputEvent::kPasteBegin: got += " ["; break;
      case InputEvent::kPasteChar: got += e.ch < 0x80 ? std::string(1, static_cast<char>(e.ch)) : "?"; break;
      case InputEvent::kPasteEnd: got += "]"; break;
      default: got += " other"; break;
    }
  }
  return got;
}

// Ctrl+V (code 22, queued as the paste key) between other inputs, with a
// paste welcome or not at each take, as the editor reads them.
TEST(WinInputQueue, PasteKeyPastesOnlyWhenWelcome) {
  struct Case {
    const char* name;
    std::u32string clipboard;
    std::vector<bool> welcome;  // at each take, in turn
    const char* want;
    int reads;  // clipboard reads
  };
  const Case cases[] = {
      {"awaited: the text between the keys", U"hi", {true, true, true, true, true, true, true}, " k97 [hi] k98", 1},
      {"after ESC: the key itself", U"hi", {true, false, true}, " k97 k22 k98", 0},
      {"empty clipboard: an empty paste", U"", {true, true, true, true}, " k97 [] k98", 1},
      {"outside the editor: the key", U"hi", {false, false, false}, " k97 k22 k98", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_clipboard = c.clipboard;
    g_reads = 0;
    InputQueue q;
    queue_push(q, key('a'));
    queue_push(q, key(22), true);
    queue_push(q, key('b'));
    EXPECT_EQ(drain(q, c.welcome), c.want);
    EXPECT_EQ(g_reads, c.reads);
  }
}

// The clipboard is read when the paste key is taken, not when it came:
// two presses give two pastes, each of the text then.
TEST(WinInputQueue, EachPasteKeyReadsTheClipboardWhenTaken) {
  InputQueue q;
  queue_push(q, key(22), true);
  queue_push(q, key(22), true);
  g_clipboard = U"x";
  InputEvent e;
  std::string got;
  while (queue_pop(q, true, read_clipboard, e)) {
    if (e.kind == InputEvent::kPasteChar) got += static_cast<char>(e.ch);
    if (e.kind == InputEvent::kPasteEnd) {
      got += "|";
      g_clipboard = U"yz";
    }
  }
  EXPECT_EQ(got, "x|yz|");
}

TEST(WinInputQueue, ClicksKeepTheirPlaceAndAFullQueueDropsTheRest) {
  InputQueue q;
  InputEvent click;
  click.kind = InputEvent::kClick;
  click.col = 5;
  click.row = 9;
  queue_push(q, key('a'));
  queue_push(q, click);
  for (int i = 0; i < InputQueue::kSize; ++i) queue_push(q, key('z'));
  EXPECT_EQ(q.count, InputQueue::kSize);
  const std::string got = drain(q, {});
  EXPECT_EQ(got.substr(0, 11), " k97 c5,9 k");
  EXPECT_EQ(got.size(), std::string(" k97 c5,9").size() + (InputQueue::kSize - 2) * std::string(" k122").size());
}

// A paste longer than the room is cut at the room.
TEST(WinInputQueue, LongPasteIsCut) {
  g_clipboard = std::u32string(InputQueue::kPasteMax + 10, U'w');
  InputQueue q;
  queue_push(q, key(22), true);
  InputEvent e;
  int chars = 0;
  while (queue_pop(q, true, read_clipboard, e)) chars += e.kind == InputEvent::kPasteChar;
  EXPECT_EQ(chars, InputQueue::kPasteMax);
}

// The console's own paste sends a CR record, then an LF record, for each
// line break: one Enter. An LF after the burst ended, or after anything
// else, is Ctrl+Enter. '|' marks the burst's end.
TEST(WinInputQueue, CrThenLfInOneBurstIsOneEnter) {
  const struct {
    std::string keys;
    std::string want;
  } cases[] = {
      {"a\r\nb\r\n", " k97 k13 k98 k13"},
      {"\r|\n", " k13 k10"},
      {"\n\r", " k10 k13"},
      {"\r\r\n\n", " k13 k13 k10"},
      {"\rx\n", " k13 k120 k10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    InputQueue q;
    for (char k : c.keys) {
      if (k == '|') con::queue_burst_end(q);
      else con::queue_push(q, key(static_cast<uint8_t>(k)));
    }
    EXPECT_EQ(drain(q, {}), c.want);
  }
}

}  // namespace
