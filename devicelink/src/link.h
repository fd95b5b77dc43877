// SPDX-License-Identifier: MIT
// Everything one connection to the reader is: the serial channel, what the
// line is owed after a read, the pace of its requests, whether the port went
// away under a call, what the last search tried, and the lock that makes each
// call one indivisible transaction. The exported functions are a thin facade
// over the process's one Link (processLink); a test may make its own.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host.h"
#include "line_settle.h"
#include "pace.h"
#include "protocol.h"
#include "serial_channel.h"
#include "trace.h"

namespace kestlink {

struct Reply {
    std::array<std::uint8_t, protocol::kReplyBufferSize> bytes{};
    std::size_t size = 0;  // bytes received
    std::size_t start = 0; // where the reply starts among them
    std::span<const std::uint8_t> received() const { return {bytes.data(), size}; }
    // The reply proper, from its start byte on: what the rules judge.
    std::span<const std::uint8_t> frame() const { return received().subspan(start); }
    const std::uint8_t *payload() const { return frame().data() + protocol::kReplyPayloadOffset; }
};

enum class LinkState { Closed, Open, Lost };

class Link {
public:
    Link() = default;
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    // The search (discovery.cpp): COM3 to COM9, then the USB serial adapters,
    // each given the handshake; the first that answers keeps the connection.
    // An open connection is closed first. The report tells how each fared.
    bool connectToReader();
    // One named port as the search tries each; with stayOpen the connection
    // stays on it when the reader answered, and the report holds it alone.
    PortTry connectToPort(const char *portName, bool stayOpen = true);
    std::vector<PortTry> connectReport() const;
    // The device the connection is on (or the last one tried).
    std::string connectedPortPath() const;

    // Ends the connection; nothing is lost by closing a closed one.
    void close();
    LinkState state() const;

    // One request/reply cycle (transaction.cpp): builds the request and, when
    // a port is open, sends it on the connection's pace (pace.h): on the
    // learned pace after the pause it has learned, the read beginning at once
    // for the commands a download repeats; on the fixed pace after the
    // command's fixed wait. Judges the reply by the command's rule; on the
    // learned pace a call that failed is asked once more, unless the port went
    // away. Returns the verdict; nothing is sent and false is returned while
    // the channel is closed.
    bool transact(protocol::Command command, std::span<const std::uint8_t> payload, Reply &reply);

    // How the connections made from now on are paced: a program's own
    // choice, or (nullopt) KESTLINK_PACE's, read at each connect.
    void setPaceMode(std::optional<PaceMode> mode);
    PaceMode paceMode() const;
    std::chrono::microseconds learnedPause() const;

    // How a read decides it has everything: on the whole reply where the
    // command's rule allows, or only when the line falls silent (the
    // benchmark's comparison with what the reader's driver alone does).
    void setReadEnd(ReadEnd mode) { readEnd_ = mode; }
    ReadEnd readEnd() const { return readEnd_; }

private:
    // One request and its read, on an open port.
    struct Attempt {
        bool verdict = false;
        std::chrono::steady_clock::time_point sent{};
        std::chrono::steady_clock::time_point ended{};
    };

    // All below run with the lock held.
    void startConnection();
    PortTry tryPort(const char *portName, trace::Lines &traceLines);
    bool readerAnswers(const char *portName, trace::Lines &traceLines, bool &replied);
    Attempt requestAndRead(const protocol::CommandInfo &info, const protocol::RequestFrame &request, bool driven,
                           Reply &reply);
    bool replyDrivenNow(protocol::Command command) const;

    mutable std::mutex mutex_;
    // Constructed closed; its destructor closes the port, for the process's
    // link when the library is unloaded, at process exit at the latest.
    SerialChannel channel_;
    LineSettle lineSettle_;
    Pace pace_;
    PaceMode paceMode_ = PaceMode::Learned;
    std::optional<PaceMode> chosenPaceMode_;
    // The connection ended because the port went away under a call (the
    // channel was closed then), rather than by close or a failed connect.
    bool lost_ = false;
    std::vector<PortTry> report_;
    std::atomic<ReadEnd> readEnd_{ReadEnd::WholeReply};
};

// The process's one connection, behind the exported functions.
Link &processLink();

} // namespace kestlink
