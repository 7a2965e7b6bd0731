// Where the editor's parts stand on the 80x25 screen and in which colours,
// and the one place where window and overflow positions become screen cells.
// The screen itself (its size, 2 bytes a cell) is the console's.
#pragma once

#include <cstdint>

#include "console/pc/console.h"
#include "datafile/message_file.h"

namespace mm {

// The edit window: screen columns 20-59, rows 3-22, 40x20 cells. Window
// column x, row y (from 1) is screen column x + 19, row y + 2.
constexpr int kWinLeft = 20, kWinTop = 3, kWinWidth = kLineWidth, kWinHeight = kLineCount;
constexpr int kWinRight = kWinLeft + kWinWidth - 1;
constexpr int kWinBottom = kWinTop + kWinHeight - 1;

constexpr int win_screen_col(int x) { return kWinLeft + x - 1; }
constexpr int win_screen_row(int y) { return kWinTop + y - 1; }
constexpr int win_cell_offset(int x, int y) { return con::cell_offset(win_screen_col(x), win_screen_row(y)); }

// The overflow column: the cell right of each window row, outside the
// console window. It is never part of the message.
constexpr int kOverflowCol = kWinRight + 1;
constexpr int overflow_cell_offset(int y) { return con::cell_offset(kOverflowCol, win_screen_row(y)); }

// The fixed screen around the window: the title and the key help from the
// top left, the column ruler right above the window, the line numbers two
// wide left of it.
constexpr int kHelpTop = 3;
constexpr int kRulerRow = kWinTop - 1;
constexpr int kLineNumberCol = kWinLeft - 3, kLineNumberWidth = 2;

// The character chart: 16 codes a row from row 4 on, in columns 65-80,
// each row's first code written in columns 62-64.
constexpr int kChartTop = 4, kChartLeft = 65, kChartPerRow = 16;
constexpr int kChartRight = kChartLeft + kChartPerRow - 1;
constexpr int kChartLabelCol = 62, kChartLabelWidth = 3;
constexpr int kChartCodes = 256;

// Colours: the window light red on blue (attribute 28), the chart light red
// on black (attribute 12). The save dialogue writes in the start-up
// foreground on black.
constexpr int kBlack = 0, kBlue = 1, kLightRed = 12;
constexpr uint8_t kForegroundBits = 15;
constexpr uint8_t kChartAttr = kLightRed;

}  // namespace mm
