// String helpers of the editor. A blank is code 32 and nothing else.
#pragma once

#include <cstdint>

#include "textutil/pstring.h"

namespace textutil {

constexpr uint8_t kBlank = 32;

Str255 str_upper(const Str255& s);
Str255 trim_right(const Str255& s);
Str255 trim(const Str255& s);
Str255 spaces(uint8_t n);
Str255 center(const Str255& s, uint8_t width);

}  // namespace textutil
