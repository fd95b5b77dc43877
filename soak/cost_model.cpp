// SPDX-License-Identifier: MIT
#include "cost_model.h"

#include <algorithm>

#include "mix.h"
#include "verdicts.h"

namespace soak {

namespace {

using kestsim::FaultKind;

constexpr double kByteMs = 10.0 / 115.2; // 10 bits a byte at 115200 baud
constexpr double kSilenceMs = 20.0;      // what ends a read that is not a whole reply
constexpr double kConnectMs = 200.0 + 5 * kByteMs;
constexpr double kSettleMs = 100.0; // what the next call waits, on average, after no whole reply

double readMs(const CommandInfo &command, Fault fault)
{
    // The count reply is never taken as whole early: it always waits the silence.
    const double tail = command.rule == Rule::Count ? kSilenceMs : 0.0;
    const double reply = command.replyBytes * kByteMs;
    if (!fault)
        return reply + tail;
    switch (*fault) {
    case FaultKind::BadChecksum: return reply + tail;
    case FaultKind::TrailingByte: return reply + kByteMs + tail;
    case FaultKind::BadStatus: return 6 * kByteMs + tail;
    case FaultKind::ShortReply: return 3 * kByteMs + kSilenceMs;
    case FaultKind::WrongLength: return reply + kSilenceMs;
    case FaultKind::SplitReply: return kSilenceMs + kSettleMs;
    case FaultKind::NoReply:
    case FaultKind::LateReply:
        // The read waits it out, and the next call gives the line its time.
        return static_cast<double>(kReadTimeout.count()) + kSettleMs;
    case FaultKind::Rest:
    case FaultKind::Busy: return reply + tail; // once the pace has learned the rest
    case FaultKind::HangUp: return static_cast<double>(kHangUpPause.count()) + kConnectMs;
    case FaultKind::Delay: return 45.0 + reply + tail; // half its 90 ms into the read
    case FaultKind::StrayBytes: return reply + kSilenceMs;
    case FaultKind::Noise: return 30.0 + reply + tail;
    }
    return 0.0;
}

// Whether the reply the fault leaves is whole, so that a read begun at the
// request ends on it without waiting out the command's wait.
bool leavesWholeReply(Fault fault)
{
    if (!fault)
        return true;
    switch (*fault) {
    case FaultKind::BadChecksum:
    case FaultKind::BadStatus:
    case FaultKind::TrailingByte:
    case FaultKind::Delay:
    case FaultKind::StrayBytes:
    case FaultKind::Noise:
    case FaultKind::Rest:
    case FaultKind::Busy: return true;
    default: return false;
    }
}

} // namespace

double expectedCostMs(Command command, Fault fault)
{
    const auto &c = info(command);
    const bool waits = !c.replyDriven || !leavesWholeReply(fault);
    const double once = (waits ? static_cast<double>(c.wait.count()) : 0.0) + readMs(c, fault);
    // A call that fails is asked once more (but not after a hang-up).
    const bool fails = fault && !expectedVerdict(c.rule, fault) && *fault != FaultKind::HangUp;
    return fails ? 2 * once + kSettleMs : once;
}

double estimateSeconds(std::size_t calls, std::size_t sweepCalls)
{
    double sweep = 0.0;
    double perCall = 0.0;
    for (const auto &c : commands())
        for (const auto &f : allFaults()) {
            sweep += expectedCostMs(c.command, f);
            perCall += commandShare(c.command) * faultShare(c.command, f) * expectedCostMs(c.command, f);
        }
    const std::size_t swept = std::min(calls, sweepCalls);
    sweep *= static_cast<double>(swept) / static_cast<double>(sweepCalls);
    return (sweep + perCall * static_cast<double>(calls - swept)) / 1000.0;
}

} // namespace soak
