// SPDX-License-Identifier: MIT
#include "filled_in.h"

#include <vector>

namespace kestrix {

std::string filledIn(std::string_view format, std::initializer_list<std::string_view> values)
{
    // One pass over the format, so that a value holding "%2" (a file name)
    // is never taken for a blank.
    const std::vector<std::string_view> fill(values);
    std::string text;
    text.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const bool blank = format[i] == '%' && i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9';
        const std::size_t n = blank ? static_cast<std::size_t>(format[i + 1] - '1') : 0;
        if (blank && n < fill.size()) {
            text += fill[n];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace kestrix
