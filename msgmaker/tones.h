// The editor's beeps.
#pragma once

namespace mm {

struct Tone {
  int hz;
  int ms;
};

inline constexpr Tone kBump{500, 100};     // the editor's edge beep
inline constexpr Tone kLowBeep{250, 55};  // a message file that cannot be opened

}  // namespace mm
