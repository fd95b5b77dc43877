// SPDX-License-Identifier: MIT
#include "kestsim/fault.h"

namespace kestsim {

// Returns true for no-reply, hang-up, rest and busy. For these, VirtualReader::receive does not
// run the command, so the reader's state is left unchanged and shapeReply gets an empty reply;
// busy builds its own failed-status reply instead.
bool faultSkipsCommand(FaultKind kind)
{
    return kind == FaultKind::NoReply || kind == FaultKind::HangUp || kind == FaultKind::Rest ||
           kind == FaultKind::Busy;
}

namespace {

// Whether a rest or busy rule's reader is still busy with its last reply.
bool tooSoon(const FaultRule &rule, std::optional<std::chrono::milliseconds> sinceLastByte)
{
    // With nothing ever sent (nullopt) it is never too soon. While reply bytes are still queued,
    // sinceLastByte is zero, so a rule with a time above zero counts as too soon. Without its own
    // time, a rule falls back to kDefaultRestTime.
    return sinceLastByte && *sinceLastByte < rule.time.value_or(kDefaultRestTime);
}

} // namespace

void FaultPlan::add(const FaultRule &rule)
{
    std::lock_guard lock(mutex_);
    rules_.push_back({rule});
}

void FaultPlan::clear()
{
    std::lock_guard lock(mutex_);
    rules_.clear();
}

std::vector<FaultRule> FaultPlan::rules() const
{
    std::lock_guard lock(mutex_);
    std::vector<FaultRule> rules;
    for (const auto &armed : rules_)
        rules.push_back(armed.rule);
    return rules;
}

// Walks the rules in the order they were added. A rule counts a match only when its command fits
// and, for rest or busy, only when tooSoon holds. The first due delay and the first due other
// fault win. Later due rules still count the match but do not fire, so they stay armed for the
// next request. Example: fromMatch 3 with times 2 fires on the 3rd and 4th matching requests and
// never again.
FaultChoice FaultPlan::select(std::uint8_t code, std::optional<std::chrono::milliseconds> sinceLastByte)
{
    std::lock_guard lock(mutex_);
    FaultChoice choice;
    bool delayChosen = false;
    for (auto &armed : rules_) {
        const auto &rule = armed.rule;
        if (rule.command && *rule.command != code)
            continue;
        if ((rule.kind == FaultKind::Rest || rule.kind == FaultKind::Busy) && !tooSoon(rule, sinceLastByte))
            continue;
        ++armed.matched;
        const bool due = armed.matched >= rule.fromMatch && (!rule.times || armed.fired < *rule.times);
        if (!due)
            continue;
        if (rule.kind == FaultKind::Delay) {
            if (delayChosen)
                continue;
            delayChosen = true;
            choice.delay = rule.time.value_or(std::chrono::milliseconds{0});
        } else {
            if (choice.fault)
                continue;
            choice.fault = rule;
        }
        ++armed.fired;
    }
    return choice;
}

} // namespace kestsim
