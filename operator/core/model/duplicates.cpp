// SPDX-License-Identifier: MIT
#include "duplicates.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>

namespace kestrix {

std::vector<std::size_t> rowsKeptWithoutDuplicates(const std::vector<RowTexts> &rows)
{
    // A row stays when no later row has its card number, so walking from the
    // end, a row stays exactly when its card is seen for the first time. One
    // pass with a hash set instead of comparing every pair: a full reader
    // holds 65,535 records. The views point into the caller's rows, which
    // outlive the set.
    std::unordered_set<std::string_view> seen;
    seen.reserve(rows.size());
    std::vector<std::size_t> kept;
    for (std::size_t i = rows.size(); i-- > 0;) {
        if (seen.insert(rows[i].cardNumber).second)
            kept.push_back(i);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

std::vector<RowTexts> withoutDuplicateCards(const std::vector<RowTexts> &rows)
{
    std::vector<RowTexts> kept;
    for (const std::size_t at : rowsKeptWithoutDuplicates(rows)) {
        kept.push_back(rows[at]);
        kept.back().sequence = sequenceText(static_cast<std::int32_t>(kept.size()));
    }
    return kept;
}

} // namespace kestrix
