// SPDX-License-Identifier: MIT
// The list's unsaved rows kept when the desktop session ends (a logout, a
// shutdown, SIGTERM), where the program cannot ask whether to save them:
// they go to a file of their own in the user's state folder, in the
// export's layout, and the next start tells the operator where it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "row_texts.h"
#include "toolkit.h"

namespace kestrix {

// $XDG_STATE_HOME/kestrix (~/.local/state/kestrix when it is not set) on
// Linux, %LOCALAPPDATA%\Kestrix on Windows; empty when neither can be named.
std::string rescueFolder();

struct RescuedRows {
    std::size_t rows = 0;
    std::string file; // the system's name of the file, full
};

// Writes the rows, with the export's header, to a new file in the folder
// (created when missing), named for the time ("unsaved-20241231-235958.csv"),
// synced to the disk, and notes it for the next start. The file's name, or
// none when it could not be written (nothing else can be done at that point).
std::optional<std::string> rescueRows(const std::string &folder, const std::vector<RowTexts> &rows,
                                      const LocalTime &now);

// The files noted since the last start, each told once: the note goes, the
// files stay. Files removed meanwhile are left out.
std::vector<RescuedRows> takeRescueNotes(const std::string &folder);

} // namespace kestrix
