#include "msgmaker/editor.h"

#include <cstring>

#include "console/pc/console.h"
#include "console/pc/keycodes.h"

namespace mm {

ClickTarget click_target(int col, int row) {
  constexpr int kChartBottom = kChartTop + kChartCodes / kChartPerRow - 1;
  if (col >= kChartLeft && col <= kChartRight && row >= kChartTop && row <= kChartBottom) {
    return {ClickTarget::kChart, static_cast<uint8_t>((row - kChartTop) * kChartPerRow + (col - kChartLeft))};
  }
  if (col >= kWinLeft && col <= kWinRight && row >= kWinTop && row <= kWinBottom) {
    return {.kind = ClickTarget::kWindow, .x = col - kWinLeft + 1, .y = row - kWinTop + 1};
  }
  if (row >= kHelpTop && row < kHelpTop + kHelpCount && col >= 1) {
    // Only on the line's text: the blanks after a short line are no key.
    const HelpLine& h = kHelpLines[row - kHelpTop];
    if (col <= static_cast<int>(std::strlen(h.text))) return {ClickTarget::kHelp, h.code, h.scan};
  }
  return {};
}

void click(int col, int row) {
  const ClickTarget t = click_target(col, row);
  switch (t.kind) {
    case ClickTarget::kChart:
      enter_literal(t.code);
      break;
    case ClickTarget::kWindow:
      g.edit_x = static_cast<int16_t>(t.x);
      g.edit_y = static_cast<int16_t>(t.y);
      con::move_cursor(t.x, t.y);  // shown there while a key is awaited
      break;
    case ClickTarget::kHelp:
      if (t.code == con::kCodeEsc) escape_key();
      else extended_key(t.scan);
      break;
    case ClickTarget::kNothing:
      break;
  }
}

bool click_literal(int col, int row) {
  const ClickTarget t = click_target(col, row);
  if (t.kind == ClickTarget::kWindow) click(col, row);
  if (t.kind != ClickTarget::kChart && t.kind != ClickTarget::kHelp) return false;
  // A help line as ESC then its key: its code, and for a function key the
  // scan code the console then still holds, read as the next key.
  enter_literal(t.code);
  if (t.kind == ClickTarget::kHelp && t.code == 0) con::owe_scan_code(t.scan);
  return true;
}

}  // namespace mm
