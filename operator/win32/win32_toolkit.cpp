// SPDX-License-Identifier: MIT
#include "win32_toolkit.h"

#include <commdlg.h>

#include <memory>
#include <vector>

#include "win32_text.h"

namespace kestrix {

namespace {

const wchar_t kCaption[] = L"Kestrix";

// Maps the icon to its MessageBoxW style bits; None falls through to 0, so the box gets MB_OK and
// no icon flag.
UINT boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return MB_ICONINFORMATION;
    case MessageIcon::Warning: return MB_ICONWARNING;
    case MessageIcon::None: break;
    }
    return 0;
}

// "Microsoft Excel(*.csv)" shows that text and matches "*.csv": the pattern
// is what the parentheses at its end hold.
std::wstring filterList(const std::vector<std::string> &filters)
{
    // Builds the double-null-terminated list OPENFILENAMEW expects: each entry is its shown text,
    // a null, its pattern, a null. {"Microsoft Excel(*.csv)", "All"} becomes L"Microsoft
    // Excel(*.csv)\0*.csv\0All\0*.*\0\0".
    std::wstring list;
    for (const auto &f : filters) {
        // rfind takes the last pair of parentheses, so "A (x) (*.txt)" matches "*.txt"; a ')'
        // before the last '(' counts as no pattern.
        const auto open = f.rfind('(');
        const auto close = f.rfind(')');
        const std::string pattern = open != std::string::npos && close != std::string::npos && close > open
                                        ? f.substr(open + 1, close - open - 1)
                                        : "*.*";
        list += toWide(f);
        list += L'\0';
        list += toWide(pattern);
        list += L'\0';
    }
    // This extra null ends the list; with no filters the list holds only it.
    list += L'\0';
    return list;
}

} // namespace

void Win32Toolkit::message(const std::string &text, MessageIcon icon)
{
    MessageBoxW(owner_, toWide(text).c_str(), kCaption, MB_OK | boxIcon(icon));
}

bool Win32Toolkit::askYesNo(const std::string &text, Answer byDefault)
{
    // A "No" default also swaps the icon to a warning; any other default asks with a question icon
    // and Yes preselected.
    const UINT style = byDefault == Answer::No ? MB_ICONWARNING | MB_DEFBUTTON2 : MB_ICONQUESTION | MB_DEFBUTTON1;
    // Every result other than IDYES, including 0 when no box could be shown, counts as No.
    return MessageBoxW(owner_, toWide(text).c_str(), kCaption, MB_YESNO | style) == IDYES;
}

Answer Win32Toolkit::askYesNoCancel(const std::string &text)
{
    switch (MessageBoxW(owner_, toWide(text).c_str(), kCaption, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1)) {
    case IDYES: return Answer::Yes;
    case IDNO: return Answer::No;
    default: return Answer::Cancel; // Esc, the close button, or no box at all
    }
}

std::optional<std::string> Win32Toolkit::fileName(const FileDialogOptions &options, bool save)
{
    // Zero-filled so the dialog opens with no file name filled in; 32768 wide characters leave
    // room for long paths.
    std::vector<wchar_t> name(32768, L'\0');
    const std::wstring filter = filterList(options.filters);
    const std::wstring suffix = toWide(options.defaultSuffix);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filter.c_str();
    // The filter index is 1-based: this selects the first pair filterList wrote.
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    // Null rather than an empty string, so no suffix is appended when the options name none.
    dialog.lpstrDefExt = suffix.empty() ? nullptr : suffix.c_str();
    // OFN_NOCHANGEDIR keeps the process's current directory where it was after the user browses.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (options.confirmOverwrite)
        dialog.Flags |= OFN_OVERWRITEPROMPT;
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    // Cancel and a dialog error both end here, indistinguishable to the caller.
    if (!chosen)
        return std::nullopt;
    // Read up to the first null, which is the chosen path of a single selection.
    return toUtf8(name.data());
}

std::optional<std::string> Win32Toolkit::saveFileName(const FileDialogOptions &options)
{
    return fileName(options, true);
}

std::optional<std::string> Win32Toolkit::openFileName(const FileDialogOptions &options)
{
    return fileName(options, false);
}

void Win32Toolkit::beep(int frequencyHz, int durationMs)
{
    Beep(static_cast<DWORD>(frequencyHz), static_cast<DWORD>(durationMs));
}

void Win32Toolkit::sleepMs(int ms) { Sleep(static_cast<DWORD>(ms)); }

LocalTime Win32Toolkit::localTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void Win32Toolkit::post(std::function<void()> task)
{
    // Moved to the heap so its address fits in the message's LPARAM; runPosted takes it back.
    auto held = std::make_unique<std::function<void()>>(std::move(task));
    // A window that is gone takes no message: the task goes with the copy.
    if (PostMessageW(owner_, kRunTaskMessage, 0, reinterpret_cast<LPARAM>(held.get())))
        held.release();
}

void Win32Toolkit::runPosted(LPARAM task)
{
    // Takes ownership of the pointer post sent, so the function is deleted once it has run, even
    // if it throws; each posted pointer must be run exactly once.
    std::unique_ptr<std::function<void()>> held(reinterpret_cast<std::function<void()> *>(task));
    (*held)();
}

} // namespace kestrix
