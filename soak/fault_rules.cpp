// SPDX-License-Identifier: MIT
#include "fault_rules.h"

namespace soak {

namespace {

using kestsim::FaultKind;
using kestsim::FaultRule;
using std::chrono::milliseconds;

milliseconds between(Rng &rng, long long low, long long high)
{
    return milliseconds(std::uniform_int_distribution<long long>(low, high)(rng));
}

std::vector<std::uint8_t> someBytes(Rng &rng, int most)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::uniform_int_distribution<int>(1, most)(rng)));
    for (auto &b : bytes)
        b = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(rng));
    return bytes;
}

// On every request for the command while the call lasts (the soak clears
// the rules after it): the call's second attempt meets the same fault.
FaultRule always(FaultKind kind, std::uint8_t code, std::optional<milliseconds> time = std::nullopt,
                 std::vector<std::uint8_t> bytes = {})
{
    return FaultRule{kind, code, 1, std::nullopt, time, std::move(bytes)};
}

} // namespace

std::vector<FaultRule> faultRules(Fault fault, const CommandInfo &command, Rng &rng)
{
    if (!fault)
        return {};
    const auto code = command.code;
    const long long wait = command.wait.count();
    switch (*fault) {
    case FaultKind::Delay:
        // Up to 90 ms into a read that lasts 138 ms.
        return {always(FaultKind::Delay, code, between(rng, 0, wait + 90))};
    case FaultKind::StrayBytes:
        return {always(FaultKind::Delay, code, milliseconds(wait - 6)),
                always(FaultKind::StrayBytes, code, between(rng, 1, 15), someBytes(rng, 3))};
    case FaultKind::Noise: return {always(FaultKind::Noise, code, between(rng, 0, wait + 60), someBytes(rng, 6))};
    case FaultKind::LateReply: return {always(FaultKind::LateReply, code, between(rng, 1, 150))};
    case FaultKind::SplitReply:
        // More than the 20 ms of silence that ends a read.
        return {always(FaultKind::SplitReply, code, between(rng, 30, 150))};
    case FaultKind::Rest:
    case FaultKind::Busy:
        // A reader that needs up to 30 ms after the last byte it sent. The
        // second attempt of a call comes about 47 ms after the reader's
        // reply, but a stray byte the call before left (up to 15 ms after
        // its reply) may be that last byte.
        return {always(*fault, code, between(rng, 1, 30))};
    default: return {always(*fault, code)};
    }
}

} // namespace soak
