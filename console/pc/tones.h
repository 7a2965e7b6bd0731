// The tones the programs sound, and the speaker's clock.
#pragma once

namespace con {

// The PC speaker's timer runs at this rate; a tone of hz divides it by hz.
inline constexpr int kSpeakerClockHz = 1193180;

struct Tone {
  int hz;
  int ms;
};

inline constexpr Tone kBump{500, 100};     // the editor's edge beep
inline constexpr Tone kLowBeep{250, 55};  // a message file that cannot be opened

}  // namespace con
