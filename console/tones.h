// The tones the programs sound, and the speaker's clock.
#pragma once

namespace con {

// The PC speaker's timer runs at this rate; a tone of hz divides it by hz.
inline constexpr int kSpeakerClockHz = 1193180;

// The editor's edge beep.
inline constexpr int kBumpHz = 500;
inline constexpr int kBumpMs = 100;

// The load's answer to a file that cannot be opened.
inline constexpr int kLowBeepHz = 250;
inline constexpr int kLowBeepMs = 55;

}  // namespace con
