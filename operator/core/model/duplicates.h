// SPDX-License-Identifier: MIT
// Reducing the record list to one row per card number.
#pragma once

#include <cstddef>
#include <vector>

#include "row_texts.h"

namespace kestrix {

// The positions of the rows that stay: the last row of each card number
// (compared byte for byte), in list order.
std::vector<std::size_t> rowsKeptWithoutDuplicates(const std::vector<RowTexts> &rows);

// Those rows, renumbered from "00001"; time and flag go with their row.
std::vector<RowTexts> withoutDuplicateCards(const std::vector<RowTexts> &rows);

} // namespace kestrix
