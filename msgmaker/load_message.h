// F5: the data file back into the window.
#pragma once

namespace mm {

// F5: the file read back into the LineTable and drawn into the window,
// or the low beep when it cannot be read.
void load_message();

}  // namespace mm
