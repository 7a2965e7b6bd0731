// What the key decoder's tests share: keys by code and scan code, their
// printing, and feeding bytes and timeouts to a decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/vt/keydecode.h"

namespace keytest {

using con::decoder_feed_keys;
using con::decoder_pending;
using con::decoder_timeout_keys;
using con::decoder_wait_ms;
using con::KeyDecoder;
using con::KeyEvent;

inline KeyEvent K(int code) { return KeyEvent{static_cast<uint8_t>(code), 0, false}; }
inline KeyEvent X(int scan) { return KeyEvent{0, static_cast<uint8_t>(scan), false}; }

using Keys = std::vector<KeyEvent>;

inline std::string show(const Keys& keys) {
  std::string s;
  for (const KeyEvent& k : keys) {
    s += k.code ? std::to_string(k.code) : "0+" + std::to_string(k.scan);
    if (k.brk) s += "!";
    s += ' ';
  }
  return s.empty() ? "(none)" : s;
}

inline std::string printable(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      s += "\\E";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

inline void feed(KeyDecoder& d, const std::string& bytes, Keys& got) {
  for (unsigned char b : bytes) {
    KeyEvent out[2];
    const int n = decoder_feed_keys(d, b, out);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 2);
    for (int i = 0; i < n; ++i) got.push_back(out[i]);
  }
}

inline void timeout(KeyDecoder& d, Keys& got) {
  KeyEvent out[con::kDecoderHold];
  const int n = decoder_timeout_keys(d, out);
  ASSERT_GE(n, 0);
  ASSERT_LE(n, con::kDecoderHold);
  for (int i = 0; i < n; ++i) got.push_back(out[i]);
}

// What a terminal sends: the legacy encoding, where Alt+key is ESC and the
// key, or kitty's protocol, where ESC and Alt have forms of their own.
enum class Encoding { kLegacy, kKitty };

// The keys of `bytes` arriving in one burst, then the escape wait running
// out. Only part of a UTF-8 character may still be held then.
inline Keys decode(const std::string& bytes, bool utf8 = true, Encoding enc = Encoding::kLegacy) {
  KeyDecoder d;
  d.utf8 = utf8;
  d.kitty = enc == Encoding::kKitty;
  Keys got;
  feed(d, bytes, got);
  timeout(d, got);
  EXPECT_TRUE(!decoder_pending(d) || decoder_wait_ms(d) < 0);
  return got;
}

inline const std::string E = "\x1b";

struct Case {
  std::string bytes;
  Keys keys;
};

}  // namespace keytest
