// SPDX-License-Identifier: MIT
// The probe's side of the line that every probe under Wine speaks with its
// test on Linux (kestrix_testing/wine/probe_process.h is the other side):
// the probe says "ready ..." once it can take requests; then each request
// is one line "VERB WORD..." on standard input and gets one answer line on
// standard output, "error TEXT" when it cannot be done; texts travel as hex
// (kestrix_testing/hex.h); the end of input or "quit" ends the probe.
//
// For the C++ probes with a window thread: requests are read on a thread of
// their own and handed to the window thread as thread messages, so that
// they run between the window's messages.
#pragma once

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace kestrix::testing {

// A thread message whose lParam is a heap std::string: one request.
constexpr UINT kRequestMessage = WM_APP + 2;

inline void answer(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

inline void answerError(const std::string &text) { answer("error " + text); }

// Starts reading standard input for the calling (window) thread; the end of
// input comes as "quit". The reader may still sit in getline when the probe
// ends, so the probe ends with ExitProcess rather than waiting for it.
inline void readRequestsForThisThread()
{
    // The thread's queue exists before the reader posts to it.
    MSG none;
    PeekMessageW(&none, nullptr, 0, 0, PM_NOREMOVE);
    const DWORD thread = GetCurrentThreadId();
    std::thread([thread] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            PostThreadMessageW(thread, kRequestMessage, 0, reinterpret_cast<LPARAM>(new std::string(line)));
        }
        PostThreadMessageW(thread, kRequestMessage, 0, reinterpret_cast<LPARAM>(new std::string("quit")));
    }).detach();
}

// The request a message carries, taken from it; none for any other message.
inline std::optional<std::string> requestIn(const MSG &message)
{
    if (message.hwnd != nullptr || message.message != kRequestMessage)
        return std::nullopt;
    const std::unique_ptr<std::string> line(reinterpret_cast<std::string *>(message.lParam));
    return *line;
}

} // namespace kestrix::testing
