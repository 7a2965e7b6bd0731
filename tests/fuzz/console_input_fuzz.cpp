// Line entry and number input of the console under any key sequence, in a
// window of any size. Input: a settings byte (bit 0 eof_check, bit 1
// break_check, bits 2-7 three two-bit choices of the calls made in turn:
// input_line, input_number, read_key, input_line), four bytes for the
// window's corners, then the keys: each byte a key with that code, 0 and a
// byte an extended key with that scan code, 0 and 0 a break from outside.
//
// Each call's result is checked against a model of line entry written from
// the console's description, and parse_number_word against a model of the
// number forms; the cursor stays in the window and nothing outside the
// window changes. The reads end when the keys run out.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/pc/console.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzzcheck::check;
using con::KeyEvent;

struct OutOfScript {};

// What the console should do with the keys, read from the same script.
struct Model {
  const std::vector<KeyEvent>& keys;
  std::size_t next = 0;
  int pending = -1;
  bool eof_check, break_check;
  bool ended = false;
  bool broke = false;

  int read_key() {
    if (pending >= 0) {
      const int s = pending;
      pending = -1;
      return s;
    }
    if (next >= keys.size()) throw OutOfScript{};
    const KeyEvent k = keys[next++];
    if (k.brk || k.code == 3) {
      if (break_check) {
        broke = true;
        throw OutOfScript{};
      }
      return 3;
    }
    if (k.code == 0) pending = k.scan;
    return k.code;
  }

  std::string line() {
    std::string s;
    if (ended) return s;
    for (;;) {
      const int c = read_key();
      if (c == 0) {
        read_key();
        continue;
      }
      if (c == 13 || c == 10) return s;  // LF ends a line as Enter does
      if (c == 26 && eof_check) {
        ended = true;
        return s;
      }
      if (c == 8) {
        if (!s.empty()) s.pop_back();
      } else if (c == 27) {
        s.clear();
      } else if (c >= 32 && s.size() < 126) {
        s += static_cast<char>(c);
      }
    }
  }

  int32_t number() {
    for (;;) {
      const std::string s = line();
      std::size_t i = 0;
      while (i < s.size() && static_cast<uint8_t>(s[i]) <= 32) ++i;
      if (i < s.size()) {
        std::size_t j = i;
        while (j < s.size() && static_cast<uint8_t>(s[j]) > 32) ++j;
        return parse_word(s.substr(i, j - i));
      }
      if (ended) return 0;
    }
  }

  // A word as a number: sign and decimal digits, or "$" and hex digits,
  // whose value fits 32 bits; anything else is 0.
  static int32_t parse_word(const std::string& w) {
    if (w.empty()) return 0;
    const bool hex = w[0] == '$';
    const bool neg = w[0] == '-';
    std::size_t i = hex || neg || w[0] == '+' ? 1 : 0;
    if (i == w.size()) return 0;
    const std::string digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (w.find_first_not_of(digits, i) != std::string::npos) return 0;
    while (i + 1 < w.size() && w[i] == '0') ++i;  // leading zeros add nothing
    const std::size_t n = w.size() - i;
    if (n > (hex ? 8u : 10u)) return 0;
    const int64_t v = std::stoll(w.substr(i), nullptr, hex ? 16 : 10);
    if (hex) return static_cast<int32_t>(static_cast<uint32_t>(v));
    if (neg ? v > 2147483648LL : v > 2147483647LL) return 0;
    return static_cast<int32_t>(neg ? -v : v);
  }
};

struct Window {
  int x1, y1, x2, y2;
  bool holds(int col, int row) const { return col >= x1 && col <= x2 && row >= y1 && row <= y2; }
};

void check_screen(const Window& w, const uint8_t* before) {
  const con::State& s = con::state();
  check(w.holds(s.cur_x, s.cur_y), "the cursor left the window");
  for (int row = 1; row <= con::kRows; ++row)
    for (int col = 1; col <= con::kCols; ++col) {
      const int at = con::cell_offset(col, row);
      if (!w.holds(col, row))
        check(s.screen[at] == before[at] && s.screen[at + 1] == before[at + 1], "output outside the window");
    }
}

// The calls in turn until the keys run out, a break ends the program or all
// input has ended.
void run_calls(uint8_t choices, Model& m, const Window& w, const uint8_t* before) {
  const con::State& s = con::state();
  const std::size_t total = fake::rec().keys.size();
  for (int call = 0;; ++call) {
    const int choice = (choices >> (2 + 2 * (call % 3))) & 3;
    bool ran_out = false;
    try {
      switch (choice) {
        case 1:
          check(con::input_number() == m.number(), "input_number differs from the model");
          break;
        case 2:
          check(con::read_key() == m.read_key(), "read_key differs from the model");
          break;
        default: {
          const textutil::Str255 line = con::input_line();
          check(line.len <= 126, "input_line took more than 126 characters");
          check(line.view() == m.line(), "input_line differs from the model");
          break;
        }
      }
    } catch (const fake::OutOfKeys&) {
      ran_out = true;
    } catch (const fake::Exit& e) {
      check(e.status == 255, "a break ended with a status other than 255");
      // The model must come to the break too, at the same key.
      try {
        if (choice == 1) m.number();
        else if (choice == 2) m.read_key();
        else m.line();
      } catch (const OutOfScript&) {
      }
      check(m.broke, "the console broke off where the model did not");
      check(m.next == static_cast<std::size_t>(fake::rec().taken), "the break came at another key");
      check_screen(w, before);
      return;
    }
    check_screen(w, before);
    if (ran_out) {
      check(static_cast<std::size_t>(fake::rec().taken) == total, "the console stopped before the keys ran out");
      return;
    }
    check(m.next == static_cast<std::size_t>(fake::rec().taken) && m.ended == s.input_ended, "the console read other keys than the model");
    // Once all input has ended, line entry returns at once without a key.
    if (s.input_ended && call > 64) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  fuzzcheck::reset_backend();
  con::State& s = con::state();
  s.settings.eof_check = data[0] & 1;
  s.settings.break_check = data[0] & 2;
  con::set_window(data[1] % 82, data[2] % 27, data[3] % 82, data[4] % 27);
  const Window w{s.win_x1, s.win_y1, s.win_x2, s.win_y2};
  for (int i = 0; i < con::kScreenBytes; i += 2) s.screen[i] = static_cast<uint8_t>(i * 7);
  uint8_t before[con::kScreenBytes];
  std::memcpy(before, s.screen, sizeof before);

  std::vector<KeyEvent> keys;
  for (std::size_t i = 5; i < size; ++i) {
    if (data[i] != 0 || i + 1 == size) {
      keys.push_back(KeyEvent{data[i], 0, false});
    } else {
      ++i;
      keys.push_back(data[i] == 0 ? KeyEvent{0, 0, true} : KeyEvent{0, data[i], false});
    }
  }
  for (const KeyEvent& k : keys) fake::push_key(k);
  Model m{keys, 0, -1, s.settings.eof_check, s.settings.break_check};
  try {
    run_calls(data[0], m, w, before);
  } catch (const OutOfScript&) {
    fuzzcheck::fail("the model read past the keys where the console did not");
  }
  return 0;
}
