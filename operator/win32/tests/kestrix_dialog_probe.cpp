// SPDX-License-Identifier: MIT
// The Windows dialog in a test program, driven the way the desktop drives it:
// through window messages (BM_CLICK, WM_SETTEXT, WM_GETTEXT, LVM_GETITEMTEXTW,
// PBM_GETPOS, a queued Esc), with a scripted toolkit. Tests on Linux run it
// under Wine and send it requests as every probe takes them
// (kestrix_testing/wine/probe_requests.h): one a line, one answer line each,
// texts as UTF-8 in hex.
//
//   click ID | settext ID HEX | gettext ID | enabled ID | visible | pos | focus | focuson ID
//   rowcount | rows | said | forget | answer 0|1|c | choose HEX | escape | enter | close
//   idle (answers once no step is busy) | sleeps | quit
//   fill N (the list holds N rows, as if read) | stall (the longest the thread
//   spent on one message since the last stall, in ms)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "kestrix_testing/hex.h"
#include "kestrix_testing/wine/probe_requests.h"
#include "compare_table.h"
#include "control_ids.h"
#include "row_texts.h"
#include "win32_kestrix_dlg.h"
#include "win32_text.h"
#include "win32_toolkit.h"
#include "kestrix_testing/scripted_toolkit.h"

namespace {

using kestrix::testing::answer;
using kestrix::testing::answerError;
using kestrix::testing::hex;
using kestrix::testing::requestIn;
using kestrix::testing::unhex;

using kestrix::CKestrixDlg;
// The steps' boxes and file dialogs scripted; their tasks still come back
// to the dialog as window messages, as in the program.
using ScriptedWin32Toolkit = kestrix::testing::Scripted<kestrix::Win32Toolkit>;

std::string cellText(HWND list, int row, int column)
{
    wchar_t buffer[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(std::size(buffer));
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return kestrix::toUtf8(buffer);
}

class Probe {
public:
    Probe(CKestrixDlg &dialog, ScriptedWin32Toolkit &toolkit) : dialog_(dialog), toolkit_(toolkit) {}

    // Runs one request; false for quit.
    bool run(const std::string &line)
    {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        HWND window = dialog_.window();
        int id = 0;
        if (verb == "click") {
            words >> id;
            SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0);
            answer("ok");
        } else if (verb == "settext") {
            std::string text;
            words >> id >> text;
            SendMessageW(GetDlgItem(window, id), WM_SETTEXT, 0,
                         reinterpret_cast<LPARAM>(kestrix::toWide(unhex(text)).c_str()));
            answer("ok");
        } else if (verb == "gettext") {
            words >> id;
            wchar_t buffer[256] = {};
            SendMessageW(GetDlgItem(window, id), WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer));
            answer(hex(kestrix::toUtf8(buffer)));
        } else if (verb == "enabled") {
            words >> id;
            answer(IsWindowEnabled(GetDlgItem(window, id)) ? "1" : "0");
        } else if (verb == "visible") {
            answer(IsWindowVisible(window) ? "1" : "0");
        } else if (verb == "focuson") {
            // As a click into the control or Tab to it does.
            words >> id;
            SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window, id)), TRUE);
            answer("ok");
        } else if (verb == "focus") {
            answer(std::to_string(GetDlgCtrlID(GetFocus())));
        } else if (verb == "pos") {
            answer(std::to_string(SendMessageW(GetDlgItem(window, IDC_PROGRESS), PBM_GETPOS, 0, 0)));
        } else if (verb == "rowcount") {
            answer(std::to_string(SendMessageW(GetDlgItem(window, IDC_RECORD_LIST), LVM_GETITEMCOUNT, 0, 0)));
        } else if (verb == "rows") {
            HWND list = GetDlgItem(window, IDC_RECORD_LIST);
            const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            std::string text = std::to_string(count);
            for (int r = 0; r < count; ++r)
                for (int c = 0; c < 4; ++c) {
                    text += c == 0 ? ' ' : ',';
                    text += hex(cellText(list, r, c));
                }
            answer(text);
        } else if (verb == "said") {
            const auto said = toolkit_.texts();
            std::string text = std::to_string(said.size());
            for (const auto &s : said) {
                text += ' ';
                text += hex(s);
            }
            answer(text);
        } else if (verb == "events") {
            std::string text = std::to_string(toolkit_.events.size());
            for (const auto &e : toolkit_.events) {
                text += ' ';
                text += hex(e);
            }
            answer(text);
        } else if (verb == "sleeps") {
            std::string text;
            for (int ms : toolkit_.sleeps())
                text += std::to_string(ms) + " ";
            answer(text.empty() ? "-" : text);
        } else if (verb == "forget") {
            toolkit_.forget();
            answer("ok");
        } else if (verb == "answer") {
            // 1 Yes, 0 No, c Cancel
            std::string reply;
            words >> reply;
            toolkit_.answers.push_back(reply == "1"   ? kestrix::Answer::Yes
                                       : reply == "c" ? kestrix::Answer::Cancel
                                                      : kestrix::Answer::No);
            answer("ok");
        } else if (verb == "choose") {
            std::string name;
            words >> name;
            toolkit_.fileChoices.push_back(unhex(name));
            answer("ok");
        } else if (verb == "escape" || verb == "enter") {
            // As the keyboard gives them: keys the dialog manager turns into
            // IDCANCEL and into the default button (IDOK).
            const WPARAM key = verb == "escape" ? VK_ESCAPE : VK_RETURN;
            HWND focus = GetFocus() ? GetFocus() : window;
            PostMessageW(focus, WM_KEYDOWN, key, 0);
            PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
            answer("ok");
        } else if (verb == "close") {
            PostMessageW(window, WM_CLOSE, 0, 0);
            answer("ok");
        } else if (verb == "fill") {
            std::size_t count = 0;
            words >> count;
            dialog_.controller().clearList();
            dialog_.controller().showRows(sampleRows(count));
            answer("ok");
        } else if (verb == "stall") {
            answer(std::to_string(longestMs_));
            longestMs_ = 0;
        } else if (verb == "idle") {
            waitingForIdle_ = true;
        } else if (verb == "quit") {
            return false;
        } else {
            answerError("unknown request " + verb);
        }
        return true;
    }

    // How long the thread spent on one message (not waiting for one): the
    // longest is how long the dialog was kept from its message loop.
    void handled(double ms) { longestMs_ = std::max(longestMs_, ms); }

    // After each message: an idle that was asked for is answered once no
    // step is busy and nothing is queued for the dialog.
    void afterMessage()
    {
        MSG queued;
        if (waitingForIdle_ && !dialog_.controller().busy() && !PeekMessageW(&queued, nullptr, 0, 0, PM_NOREMOVE)) {
            waitingForIdle_ = false;
            answer("idle");
        }
    }

private:
    CKestrixDlg &dialog_;
    ScriptedWin32Toolkit &toolkit_;
    bool waitingForIdle_ = false;
    double longestMs_ = 0;

    // Rows as a download of one record over and over would have made them.
    static std::vector<kestrix::RowTexts> sampleRows(std::size_t count)
    {
        TagRecord record;
        std::memcpy(&record, "999 01234567890120240101080000\x01", sizeof record);
        std::vector<kestrix::RowTexts> rows;
        rows.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            rows.push_back(kestrix::rowFromRecord(record, static_cast<std::int32_t>(i) + 1));
        return rows;
    }
};

} // namespace

int main()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    static kestrix::CompareTable compareTable;
    ScriptedWin32Toolkit toolkit;
    CKestrixDlg dialog(toolkit, compareTable);
    if (!dialog.createModeless(GetModuleHandleW(nullptr))) {
        answerError("the dialog was not created (" + std::to_string(GetLastError()) + ")");
        return 1;
    }
    Probe probe(dialog, toolkit);

    kestrix::testing::readRequestsForThisThread();
    answer("ready");

    MSG message;
    bool running = true;
    // A short timer keeps the loop turning, so that an idle asked for while
    // nothing else happens is still answered.
    SetTimer(nullptr, 0, 20, nullptr);
    while (running && GetMessageW(&message, nullptr, 0, 0) > 0) {
        const auto start = std::chrono::steady_clock::now();
        if (const auto request = requestIn(message)) {
            running = probe.run(*request);
        } else if (!IsDialogMessageW(dialog.window(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        probe.handled(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        probe.afterMessage();
    }
    dialog.destroy();
    std::fflush(stdout);
    ExitProcess(0);
}
