// SPDX-License-Identifier: MIT
#include "record_list.h"

#include <cstdint>
#include <utility>

#include "duplicates.h"

namespace kestrix {

// rows_ and saved_ grow together, so saved_[i] is always the flag of rows_[i]; unsaved_ counts the
// false flags.
void RecordList::append(RowTexts row)
{
    rows_.push_back(std::move(row));
    saved_.push_back(false);
    ++unsaved_;
}

void RecordList::replaceAll(std::vector<RowTexts> rows)
{
    rows_ = std::move(rows);
    // Rows made anew are in no file, so every flag starts false and the count equals the size.
    saved_.assign(rows_.size(), false);
    unsaved_ = rows_.size();
}

void RecordList::keepOnly(const std::vector<std::size_t> &positions)
{
    std::vector<RowTexts> rows;
    std::vector<bool> saved;
    rows.reserve(positions.size());
    saved.reserve(positions.size());
    // The count is rebuilt from the kept rows' own flags, since the rows dropped may have been
    // saved or not.
    unsaved_ = 0;
    for (const std::size_t at : positions) {
        rows.push_back(std::move(rows_[at]));
        // The new number is the row's place in the kept list counting from one: kept positions {3,
        // 7} become rows 1 and 2.
        rows.back().sequence = sequenceText(static_cast<std::int32_t>(rows.size()));
        saved.push_back(saved_[at]);
        unsaved_ += saved_[at] ? 0 : 1;
    }
    rows_ = std::move(rows);
    saved_ = std::move(saved);
}

void RecordList::removeDuplicateCards() { keepOnly(rowsKeptWithoutDuplicates(rows_)); }

void RecordList::clear()
{
    rows_.clear();
    saved_.clear();
    unsaved_ = 0;
}

void RecordList::markAllSaved()
{
    saved_.assign(rows_.size(), true);
    unsaved_ = 0;
}

std::vector<RowTexts> RecordList::unsavedRows() const
{
    std::vector<RowTexts> rows;
    // unsaved_ equals the number of false flags, so exactly that many rows are copied.
    rows.reserve(unsaved_);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (!saved_[i])
            rows.push_back(rows_[i]);
    return rows;
}

} // namespace kestrix
