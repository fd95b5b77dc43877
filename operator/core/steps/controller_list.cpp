// SPDX-License-Identifier: MIT
// Saving the list to a CSV file and removing duplicate card numbers.
#include "csv_export.h"
#include "kestrix_controller.h"
#include "messages.h"

namespace kestrix {

void KestrixController::saveFile()
{
    if (busy_)
        return;
    if (saveListToChosenFile())
        say(text::kFileSaved);
}

bool KestrixController::saveListToChosenFile()
{
    FileDialogOptions options;
    options.filters = {"Microsoft Excel(*.csv)", "All Files(*.*)"};
    options.defaultSuffix = "csv";
    options.confirmOverwrite = true; // asked, yet the rows are still appended
    const auto path = toolkit_.saveFileName(options);
    if (!path || ended_)
        return false;
    const SaveResult result = appendRowsToCsv(*path, records_.rows());
    if (!result.saved) {
        say(result.reason, MessageIcon::Warning);
        return false;
    }
    // On the disk now: the list no longer holds the only copy.
    records_.markAllSaved();
    return true;
}

void KestrixController::removeDuplicates()
{
    if (busy_)
        return;
    records_.removeDuplicateCards();
    view_.rowsReset();
}

} // namespace kestrix
