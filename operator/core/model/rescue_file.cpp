// SPDX-License-Identifier: MIT
#include "rescue_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "csv_export.h"
#include "file_names.h"
#include "system_file.h"

namespace kestrix {

namespace {

namespace fs = std::filesystem;

// One line a rescue: the number of rows, a tab, the file's name in the
// folder (ours, so without tabs or line ends).
constexpr const char *kNoteName = "unsaved-files-to-tell.txt";

std::string timeStamp(const LocalTime &t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year % 10000, t.month % 100, t.day % 100,
                  t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

bool appendToNote(const fs::path &folder, const std::string &line)
{
    auto opened = openOutputFile(nameFromPath(folder / kNoteName));
    if (!opened.file)
        return false;
    std::uint64_t length = 0;
    std::size_t written = 0;
    const bool ok = !opened.file->seekToEnd(length) && !opened.file->writeAll(line, written) && !opened.file->sync() &&
                    !opened.file->close();
    return ok;
}

std::string readNote(const fs::path &note)
{
    auto opened = openInputFile(nameFromPath(note));
    if (!opened.file)
        return {};
    std::string text;
    std::uint8_t block[4096];
    std::size_t got = 0;
    // A note is a few lines; one far longer is no note of ours.
    while (text.size() < (1u << 20) && !opened.file->read(block, got) && got > 0)
        text.append(reinterpret_cast<const char *>(block), got);
    return text;
}

} // namespace

std::string rescueFolder()
{
#if defined(_WIN32)
    const wchar_t *local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0')
        return {};
    return nameFromPath(fs::path(local) / L"Kestrix");
#else
    const char *state = std::getenv("XDG_STATE_HOME");
    // As the XDG base directory rules have it: a relative path there is ignored.
    if (state != nullptr && state[0] == '/')
        return nameFromPath(fs::path(state) / "kestrix");
    const char *home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    return nameFromPath(fs::path(home) / ".local" / "state" / "kestrix");
#endif
}

std::optional<std::string> rescueRows(const std::string &folderName, const std::vector<RowTexts> &rows,
                                      const LocalTime &now)
{
    if (folderName.empty())
        return std::nullopt;
    const fs::path folder = pathFromName(folderName);
    std::error_code error;
    fs::create_directories(folder, error);
    // A new name, never a file of an earlier session.
    const std::string stamp = "unsaved-" + timeStamp(now);
    std::string leaf = stamp + ".csv";
    for (int n = 2; fs::exists(folder / leaf, error) && n < 1000; ++n)
        leaf = stamp + "-" + std::to_string(n) + ".csv";
    const std::string name = nameFromPath(folder / leaf);
    if (!appendRowsToCsv(name, rows).saved)
        return std::nullopt;
    // Written but not noted, the file is still there for whoever looks.
    appendToNote(folder, std::to_string(rows.size()) + "\t" + leaf + "\n");
    return name;
}

std::vector<RescuedRows> takeRescueNotes(const std::string &folderName)
{
    std::vector<RescuedRows> told;
    if (folderName.empty())
        return told;
    const fs::path folder = pathFromName(folderName);
    const fs::path note = folder / kNoteName;
    std::error_code error;
    if (!fs::exists(note, error))
        return told;
    std::istringstream lines(readNote(note));
    std::string line;
    while (std::getline(lines, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        const std::string leaf = line.substr(tab + 1);
        // Only a plain name in the folder: the note is ours, but is a file.
        if (leaf.empty() || leaf.find('/') != std::string::npos || leaf.find('\\') != std::string::npos ||
            leaf == "." || leaf == "..")
            continue;
        const fs::path file = folder / pathFromName(leaf);
        if (!fs::is_regular_file(file, error))
            continue;
        told.push_back({static_cast<std::size_t>(std::strtoull(line.c_str(), nullptr, 10)), nameFromPath(file)});
    }
    fs::remove(note, error);
    return told;
}

} // namespace kestrix
