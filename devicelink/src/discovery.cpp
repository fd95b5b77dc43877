// SPDX-License-Identifier: MIT
#include "discovery.h"

#include <chrono>
#include <string>

#include "link.h"
#include "port_candidates.h"
#include "port_holder.h"
#include "protocol.h"
#include "trace.h"

namespace kestlink {

void applyReaderLine(SerialChannel &port)
{
    // As with the reader's own driver, the results are not examined: the
    // handshake decides whether the port is usable.
    LineSettings line;
    port.getState(line);
    line.baudRate = 115200;
    line.binary = true;
    line.parityChecking = false;
    line.dataBits = 8;
    line.stopBits = 1;
    port.setState(line);

    Timeouts timeouts;
    port.getTimeouts(timeouts);
    timeouts.readIntervalMs = 20;
    timeouts.readTotalMultiplierMs = 2;
    timeouts.readTotalConstantMs = 10;
    port.setTimeouts(timeouts);
}

// Sends the handshake and judges the answer, found by its start byte like
// every reply; the port is open.
bool Link::readerAnswers(const char *portName, trace::Lines &traceLines, bool &replied)
{
    const auto &info = protocol::commandInfo(protocol::Command::Handshake);
    const auto request = protocol::buildRequest(protocol::Command::Handshake, {});
    Reply reply;
    const bool answered = requestAndRead(info, request, replyDrivenNow(protocol::Command::Handshake), reply).verdict;
    replied = reply.size > 0;

    std::string outcome;
    if (answered)
        outcome = "reader answered " + trace::hex(reply.received()) + ", connected on the " + paceModeName(paceMode_) +
                  " pace; " + trace::lowLatencyText(channel_.lowLatency());
    else if (reply.size == 0)
        outcome = "no handshake reply";
    else
        outcome = "wrong handshake reply " + trace::hex(reply.received());
    traceLines.portResult(portName, channel_.lastOpenPath(), outcome);
    return answered;
}

// The port is tried with the link locked and settled.
PortTry Link::tryPort(const char *portName, trace::Lines &traceLines)
{
    auto &port = channel_;
    PortTry result;
    result.name = portName;
    result.opened = port.open(portName);
    result.path = port.lastOpenPath();
    if (!result.opened) {
        result.failure = port.lastOpenFailure();
        if (result.failure == OpenFailure::Busy)
            result.holder = portHolder(result.path);
        traceLines.portResult(portName, port.lastOpenPath(), describe(result.failure));
        return result;
    }
    applyReaderLine(port);
    result.answered = readerAnswers(portName, traceLines, result.replied);
    // A port that did not answer in time may answer late; the next
    // connect, which tries it again, gives it its time.
    lineSettle_.readEnded(result.answered, std::chrono::steady_clock::now());
    if (!result.answered)
        port.close();
    return result;
}

PortOutcome PortTry::outcome() const
{
    if (!opened) {
        switch (failure) {
        case OpenFailure::NotFound: return PortOutcome::NotFound;
        case OpenFailure::PermissionDenied: return PortOutcome::NoPermission;
        case OpenFailure::Busy: return PortOutcome::Busy;
        case OpenFailure::NotATerminal: return PortOutcome::NotAPort;
        case OpenFailure::None:
        case OpenFailure::Other: return PortOutcome::Failed;
        }
        return PortOutcome::Failed;
    }
    if (answered)
        return PortOutcome::Answered;
    return replied ? PortOutcome::WrongAnswer : PortOutcome::NoAnswer;
}

bool Link::connectToReader()
{
    // Listed before the lock: finding the adapters reads folders or the
    // registry, which another thread's transaction need not wait for.
    const std::vector<PortCandidate> candidates = readerPortCandidates();
    trace::Lines traceLines; // written once the lock below is released
    std::lock_guard lock(mutex_);
    report_.clear();
    startConnection();
    // The reader may still be sending what the last call did not wait for,
    // or a byte that trails its last reply, and COM3 on may lead to it again.
    lineSettle_.waitBeforeConnect();
    for (const auto &candidate : candidates) {
        PortTry tried = tryPort(candidate.openName.c_str(), traceLines);
        tried.name = candidate.name;
        tried.kind = candidate.kind;
        report_.push_back(tried);
        if (tried.answered)
            return true;
    }
    traceLines.message(candidates.size() > 7 ? "no reader answered on COM3 to COM9 or a USB serial adapter"
                                             : "no reader answered on COM3 to COM9");
    return false;
}

PortTry Link::connectToPort(const char *portName, bool stayOpen)
{
    trace::Lines traceLines;
    std::lock_guard lock(mutex_);
    report_.clear();
    startConnection();
    lineSettle_.waitBeforeConnect();
    PortTry result = tryPort(portName, traceLines);
    result.kind = portKindOfName(portName);
    report_.push_back(result);
    if (result.answered && !stayOpen)
        channel_.close();
    return result;
}

} // namespace kestlink
