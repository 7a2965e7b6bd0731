// The name of a save's temporary file, the same on every platform: the
// save makes one, and removes those that no running save holds.
#pragma once

namespace mm {

// The temporary file of a save: kTempPrefix and six letters or digits.
// The prefix is one nobody would pick for a file of their own by hand, as
// saves remove such files when no running save holds them.
inline constexpr char kTempPrefix[] = ".vorntal2.dat.saving-";
bool is_temp_name(const char* name);

}  // namespace mm
