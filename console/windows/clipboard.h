// The clipboard's text, for the paste key.
#pragma once

namespace con {

// The clipboard's Unicode text as code points, at most cap of them;
// returns how many (0 when it holds no text or cannot be opened).
int read_clipboard_text(char32_t* out, int cap);

}  // namespace con
