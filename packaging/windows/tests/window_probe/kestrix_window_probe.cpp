// SPDX-License-Identifier: MIT
// Drives a Kestrix.exe that runs on its own, as a user would: a program of
// its own under Wine that finds the dialog titled "Kestrix", presses its
// buttons and answers its message boxes. The installers' test under Wine
// starts the installed Kestrix.exe, then this from the build folder;
// run.sh --check --windows asks it for the list's rows after driving the
// program by keys.
//
// It takes requests as every probe under Wine does
// (kestrix_testing/wine/probe_requests.h): "ready" once the dialog shows
// ("error ..." and status 1 when it does not), then one request a line on
// standard input, one answer line each, texts as UTF-8 in hex:
//
//   rows      -> N          the list's rows
//   connect   -> TEXT       presses 连接设备 and answers the message box
//                           that follows with its first button
//   read N    -> ROWS [TEXT]  presses 读取数据 and waits until N records
//                           are listed and the program is idle again, or a
//                           box (TEXT, answered with its first button)
//                           stopped the download
//   close     -> closed [TEXT]  presses 关闭软件, answering 否 when asked
//                           (TEXT) whether to save the rows read; the dialog
//                           must go
//
// Something that does not come within its time is answered "error ..." and
// ends the probe with status 1; the end of input or "quit" ends it with 0.
// Whether the rows and texts are right is the test's to judge. Only
// messages without pointers cross the process boundary, so a 64-bit probe
// drives the 32-bit program as well.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "control_ids.h"
#include "kestrix_testing/hex.h"
#include "kestrix_testing/wine/probe_requests.h"

namespace {

constexpr DWORD kPollMs = 50;
constexpr DWORD kWindowMs = 60000; // Wine's first window of a session is slow
constexpr DWORD kBoxMs = 30000;
constexpr DWORD kDownloadMs = 300000;
constexpr DWORD kCloseMs = 30000;
constexpr int kMessageText = 0xFFFF; // a message box's text

using kestrix::testing::answer;
using kestrix::testing::hex;

[[noreturn]] void fail(const std::string &why)
{
    kestrix::testing::answerError(why);
    std::exit(1);
}

std::string utf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();
    return bytes;
}

DWORD processOf(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// Polls until `found` gives a window or the time is up; null then.
template <typename Find> HWND await(DWORD ms, Find found)
{
    for (DWORD waited = 0; waited < ms; waited += kPollMs) {
        if (HWND window = found())
            return window;
        Sleep(kPollMs);
    }
    return nullptr;
}

HWND kestrixDialog()
{
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", L"Kestrix"); w != nullptr;
         w = FindWindowExW(nullptr, w, L"#32770", L"Kestrix"))
        if (IsWindowVisible(w))
            return w;
    return nullptr;
}

// A visible dialog of the program other than its main one: a message box.
HWND messageBox(HWND dialog)
{
    const DWORD process = processOf(dialog);
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w != nullptr;
         w = FindWindowExW(nullptr, w, L"#32770", nullptr))
        if (w != dialog && IsWindowVisible(w) && processOf(w) == process)
            return w;
    return nullptr;
}

void click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// Presses the box's button (its first, when none is named); the box must
// go. Returns the box's text.
std::string pressIn(HWND box, int buttonId = 0)
{
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, kMessageText, text, static_cast<int>(std::size(text)));
    HWND button = buttonId != 0 ? GetDlgItem(box, buttonId) : FindWindowExW(box, nullptr, L"Button", nullptr);
    if (button == nullptr)
        fail("the message box has no button");
    click(button);
    if (!await(kBoxMs, [box] { return IsWindow(box) ? nullptr : box; }))
        fail("the message box stayed after its button was pressed");
    return utf8(text);
}

int rowsOf(HWND dialog)
{
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, IDC_RECORD_LIST), LVM_GETITEMCOUNT, 0, 0));
}

// 连接设备, and the box that says how it went.
std::string connectReader(HWND dialog)
{
    click(GetDlgItem(dialog, IDC_CONNECT));
    HWND box = await(kBoxMs, [dialog] { return messageBox(dialog); });
    if (box == nullptr)
        fail("no message box after 连接设备");
    return hex(pressIn(box));
}

// The download is over when every record is listed and the buttons,
// disabled while the reader works, take clicks again; or when a box says
// why it stopped.
std::string readRecords(HWND dialog, int records)
{
    HWND readAll = GetDlgItem(dialog, IDC_READ_ALL);
    click(readAll);
    HWND ended = await(kDownloadMs, [dialog, readAll, records]() -> HWND {
        if (HWND stopped = messageBox(dialog))
            return stopped;
        return rowsOf(dialog) >= records && IsWindowEnabled(readAll) ? dialog : nullptr;
    });
    if (ended == nullptr)
        fail("the download did not end; " + std::to_string(rowsOf(dialog)) + " rows");
    const std::string rows = std::to_string(rowsOf(dialog));
    return ended == dialog ? rows : rows + ' ' + hex(pressIn(ended));
}

// The rows read are in no file: 关闭软件 asks first whether to save them,
// and 否 closes without saving.
std::string closeDialog(HWND dialog)
{
    click(GetDlgItem(dialog, IDOK));
    HWND asked = await(kCloseMs, [dialog]() -> HWND {
        if (!IsWindow(dialog))
            return dialog;
        return messageBox(dialog);
    });
    if (asked == nullptr)
        fail("the dialog stayed after 关闭软件");
    const std::string question = asked == dialog ? "" : ' ' + hex(pressIn(asked, IDNO));
    if (!await(kCloseMs, [dialog] { return IsWindow(dialog) ? nullptr : dialog; }))
        fail("the dialog stayed after 关闭软件");
    return "closed" + question;
}

} // namespace

int main()
{
    HWND dialog = await(kWindowMs, kestrixDialog);
    if (dialog == nullptr)
        fail("no window titled Kestrix showed");
    answer("ready");
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "rows") {
            answer(std::to_string(rowsOf(dialog)));
        } else if (verb == "connect") {
            answer(connectReader(dialog));
        } else if (verb == "read") {
            int records = 0;
            words >> records;
            answer(readRecords(dialog, records));
        } else if (verb == "close") {
            answer(closeDialog(dialog));
        } else if (verb == "quit") {
            break;
        } else {
            kestrix::testing::answerError("unknown request " + verb);
        }
    }
    return 0;
}
