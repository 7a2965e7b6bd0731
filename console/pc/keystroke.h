// One keystroke from the terminal itself, for the test executable.
#pragma once

namespace con {

// Waits for one key of any kind on the controlling terminal, consumed whole
// and unechoed. Returns at once when the process has no terminal.
void wait_keystroke();

// After a program's last lines: where its console window closes as it ends
// (on Windows, one started from Explorer), a line asking for a key and the
// wait for it. Nothing elsewhere.
void closing_wait();

}  // namespace con
