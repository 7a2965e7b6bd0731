// The questions after F10 and the save.
#pragma once

namespace mm {

// Runs the dialogue after F10; returns the program's exit status.
int save_dialogue();

}  // namespace mm
