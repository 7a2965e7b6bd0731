// One keystroke from the terminal itself, for the test executable.
#pragma once

namespace con {

// Waits for one key of any kind on the controlling terminal, consumed whole
// and unechoed. Returns at once when the process has no terminal.
void wait_keystroke();

}  // namespace con
