// SPDX-License-Identifier: MIT
// A probe under Wine (kestlink_probe.exe, kestrix_dialog_probe.exe,
// kestrix_toolkit_probe.exe), talked to over its standard input and output
// as every probe takes it (kestrix_testing/wine/probe_requests.h): it says
// "ready ..." first, then each request is a line "VERB WORD..." with one
// answer line, "error TEXT" when the probe could not do it; texts as hex
// (kestrix_testing/hex.h).
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kestrix::testing {

// An answer line's words.
std::vector<std::string> words(const std::string &line);

class ProbeProcess {
public:
    // Starts the probe in the folder it lies in, beside its DLL, and waits for
    // it to say it is ready. Throws std::runtime_error when it does not.
    explicit ProbeProcess(const std::string &executable);
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess &) = delete;
    ProbeProcess &operator=(const ProbeProcess &) = delete;

    // Sends one request and returns the answer. No request takes a minute,
    // so a probe that says nothing for that long has hung: that throws, and
    // so does an "error" answer.
    std::string call(const std::string &line);

    const std::string &greeting() const { return greeting_; }

private:
    void send(const std::string &line);
    std::string receive(std::chrono::seconds limit = std::chrono::seconds(60));
    void launch(const std::string &executable);
    void stop();

    pid_t pid_ = -1;
    int toProbe_ = -1;
    int fromProbe_ = -1;
    std::string pending_;
    std::string greeting_;
};

} // namespace kestrix::testing
