// SPDX-License-Identifier: MIT
// The record list: the rows the operator has downloaded, as the bytes of
// their four texts. The one store of downloaded records: the dialog shows it,
// export and duplicate removal read it. It knows which rows are in a file:
// until a save that included them has succeeded, the list (and perhaps the
// reader) holds the only copy.
#pragma once

#include <cstddef>
#include <vector>

#include "row_texts.h"

namespace kestrix {

class RecordList {
public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const RowTexts &operator[](std::size_t i) const { return rows_[i]; }
    const std::vector<RowTexts> &rows() const { return rows_; }

    // A new row, in no file yet.
    void append(RowTexts row);
    // Every row, each in no file: for measuring, and for lists made anew.
    void replaceAll(std::vector<RowTexts> rows);
    // Only the rows at these positions (ascending) stay, in that order,
    // renumbered from "00001"; a row that was saved stays saved.
    void keepOnly(const std::vector<std::size_t> &positions);
    // 删除重号: only the last row of each card number stays (duplicates.h).
    void removeDuplicateCards();
    void clear();

    // Every row is now in a file (a save of the whole list succeeded).
    void markAllSaved();
    bool saved(std::size_t i) const { return saved_[i]; }
    std::size_t unsavedCount() const { return unsaved_; }
    // The rows in no file, in list order.
    std::vector<RowTexts> unsavedRows() const;

private:
    std::vector<RowTexts> rows_;
    std::vector<bool> saved_; // one a row
    std::size_t unsaved_ = 0;
};

} // namespace kestrix
