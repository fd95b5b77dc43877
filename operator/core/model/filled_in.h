// SPDX-License-Identifier: MIT
// The operator's texts with their blanks filled: %1, %2 ... in a text of
// messages.h replaced by the values, in order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrix {

std::string filledIn(std::string_view format, std::initializer_list<std::string_view> values);

} // namespace kestrix
