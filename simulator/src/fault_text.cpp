// SPDX-License-Identifier: MIT
#include "kestsim/fault_text.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kestsim/command.h"

namespace kestsim {
namespace {

// Serves both faultKindName and faultKindFromName; a kind not listed here formats as "?". Every
// name avoids 'x' so that isNameChar can stop at the repeat count.
constexpr std::array<std::pair<FaultKind, std::string_view>, 14> kKindNames{{
    {FaultKind::NoReply, "no-reply"},
    {FaultKind::ShortReply, "short"},
    {FaultKind::WrongLength, "wrong-length"},
    {FaultKind::BadChecksum, "bad-checksum"},
    {FaultKind::BadStatus, "bad-status"},
    {FaultKind::TrailingByte, "trailing-byte"},
    {FaultKind::LateReply, "late"},
    {FaultKind::SplitReply, "split"},
    {FaultKind::HangUp, "hang-up"},
    {FaultKind::Delay, "delay"},
    {FaultKind::StrayBytes, "stray"},
    {FaultKind::Noise, "noise"},
    {FaultKind::Rest, "rest"},
    {FaultKind::Busy, "busy"},
}};

// Kinds that accept "=ms"; any other kind given a time is refused in parseFaultRule.
bool takesTime(FaultKind kind)
{
    return kind == FaultKind::LateReply || kind == FaultKind::SplitReply || kind == FaultKind::Delay ||
           kind == FaultKind::StrayBytes || kind == FaultKind::Noise || kind == FaultKind::Rest ||
           kind == FaultKind::Busy;
}

// Only stray and noise accept "/hex", the bytes they send in place of their defaults.
bool takesBytes(FaultKind kind) { return kind == FaultKind::StrayBytes || kind == FaultKind::Noise; }

// A late reply at the very end of the host's read, or a split without a
// pause, would be no fault; a delay, stray bytes or noise at once are.
std::chrono::milliseconds shortestTime(FaultKind kind)
{
    const bool mustWait = kind == FaultKind::LateReply || kind == FaultKind::SplitReply || kind == FaultKind::Rest ||
                          kind == FaultKind::Busy;
    return std::chrono::milliseconds{mustWait ? 1 : 0};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::invalid_argument refusal(const std::string &reason, std::string_view whole)
{
    return std::invalid_argument(reason + " in fault \"" + std::string(whole) + "\"");
}

// No kind or command name has an 'x' in it, so a name ends where the
// repeat count "x3" begins: "split:read-recordx3".
bool isNameChar(char c) { return ((c >= 'a' && c <= 'z') || c == '-') && c != 'x'; }

// Takes the leading run of characters accepted by `accept` off `text`.
template <typename Accept> std::string_view takeWhile(std::string_view &text, Accept accept)
{
    std::size_t n = 0;
    while (n < text.size() && accept(text[n]))
        ++n;
    const auto taken = text.substr(0, n);
    text.remove_prefix(n);
    return taken;
}

// Refuses an empty run, a value too large for unsigned, and zero, so "x0" and "@" alone both
// throw.
unsigned parseCount(std::string_view &text, std::string_view what, std::string_view whole)
{
    const auto digits = takeWhile(text, isDigit);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value == 0) {
        throw std::invalid_argument(std::string(what) + " in fault \"" + std::string(whole) +
                                    "\" must be a number from 1");
    }
    return value;
}

// Accepts shortestTime(kind) to kMaxFaultTime ms. So "late=0" is refused while "delay=0" is taken,
// and a digit run too long for unsigned long fails through from_chars.
std::chrono::milliseconds parseTime(std::string_view &text, FaultKind kind, std::string_view whole)
{
    const auto digits = takeWhile(text, isDigit);
    const auto shortest = shortestTime(kind);
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || value < static_cast<unsigned long>(shortest.count()) ||
        value > static_cast<unsigned long>(kMaxFaultTime.count())) {
        throw refusal("the time after = must be " + std::to_string(shortest.count()) + " to " +
                          std::to_string(kMaxFaultTime.count()) + " ms for " + std::string(faultKindName(kind)),
                      whole);
    }
    return std::chrono::milliseconds{value};
}

std::vector<std::uint8_t> parseBytes(std::string_view &text, std::string_view whole)
{
    // The run stops at the first non-hex character. An odd count such as "/abc" is refused rather
    // than padded.
    const auto digits = takeWhile(text, isHexDigit);
    if (digits.empty() || digits.size() % 2 != 0 || digits.size() > 2 * kMaxFaultBytes) {
        throw refusal("the bytes after / must be 1 to " + std::to_string(kMaxFaultBytes) +
                          " bytes of two hex digits each",
                      whole);
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned value = 0;
        // Each pair is already known to be two hex digits, so the conversion cannot fail. For
        // example, "1f" gives 31.
        std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

// "0x" or "0X" starts a hex code of at most 0xFF: "0x1a" gives 26, while "0x100" and a bare "0x"
// throw. Since 'x' is no hex digit, "0x1ax3" leaves "x3" for the repeat count. Anything else is
// read as a name and looked up with commandFromName.
std::uint8_t parseCommand(std::string_view &text, std::string_view whole)
{
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        const auto digits = takeWhile(text, isHexDigit);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (digits.empty() || error != std::errc() || value > 0xFF) {
            throw std::invalid_argument("command code in fault \"" + std::string(whole) + "\" must be 0x00 to 0xFF");
        }
        return static_cast<std::uint8_t>(value);
    }
    const auto name = takeWhile(text, isNameChar);
    if (const auto code = commandFromName(name))
        return *code;
    throw std::invalid_argument("unknown command \"" + std::string(name) + "\" in fault \"" + std::string(whole) +
                                "\"");
}

} // namespace

std::string_view faultKindName(FaultKind kind)
{
    for (const auto &[k, name] : kKindNames) {
        if (k == kind)
            return name;
    }
    return "?";
}

std::optional<FaultKind> faultKindFromName(std::string_view name)
{
    for (const auto &[kind, n] : kKindNames) {
        if (n == name)
            return kind;
    }
    return std::nullopt;
}

// Reads kind[=ms][/hex][:command][@n][xn], each part optional and only in this order. For example,
// "split=20:read-recordx3" gives a split reply with a 20 ms gap on read-record, fired three times.
// A part given out of order is left over and refused at the end.
FaultRule parseFaultRule(std::string_view text)
{
    const std::string_view whole = text;
    FaultRule rule;
    // The kind name stops at the first character that is not a lowercase letter or hyphen, so in
    // "late=5" it is "late".
    const auto kindName = takeWhile(text, isNameChar);
    const auto kind = faultKindFromName(kindName);
    if (!kind) {
        throw std::invalid_argument("unknown fault kind \"" + std::string(kindName) + "\"");
    }
    rule.kind = *kind;
    if (text.starts_with('=')) {
        if (!takesTime(rule.kind))
            throw refusal(std::string(kindName) + " takes no time", whole);
        text.remove_prefix(1);
        rule.time = parseTime(text, rule.kind, whole);
    } else if (rule.kind == FaultKind::Delay) {
        throw refusal("delay needs its time, as in delay=24", whole);
    }
    if (text.starts_with('/')) {
        if (!takesBytes(rule.kind))
            throw refusal(std::string(kindName) + " takes no bytes", whole);
        text.remove_prefix(1);
        rule.bytes = parseBytes(text, whole);
    }
    if (text.starts_with(':')) {
        text.remove_prefix(1);
        rule.command = parseCommand(text, whole);
    }
    if (text.starts_with('@')) {
        text.remove_prefix(1);
        rule.fromMatch = parseCount(text, "the request number after @", whole);
    }
    if (text.starts_with('x')) {
        text.remove_prefix(1);
        rule.times = parseCount(text, "the count after x", whole);
    }
    // Catches misordered parts, e.g. "late:read-record=5" stops after the command and leaves "=5".
    if (!text.empty()) {
        throw std::invalid_argument("unexpected \"" + std::string(text) + "\" in fault \"" + std::string(whole) + "\"");
    }
    return rule;
}

// Writes the parts in the same order parseFaultRule reads them. It omits each absent part, and
// also the @ count when it is 1. A command without a name is written in hex, such as "0x1A".
std::string formatFaultRule(const FaultRule &rule)
{
    std::string text(faultKindName(rule.kind));
    if (rule.time)
        text += '=' + std::to_string(rule.time->count());
    if (!rule.bytes.empty()) {
        text += '/';
        for (const auto byte : rule.bytes) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", byte);
            text += hex;
        }
    }
    if (rule.command) {
        text += ':';
        if (const auto name = commandName(*rule.command)) {
            text += *name;
        } else {
            // "0xFF" plus its terminator needs five characters, so eight is enough for any byte.
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", *rule.command);
            text += hex;
        }
    }
    if (rule.fromMatch != 1)
        text += '@' + std::to_string(rule.fromMatch);
    if (rule.times)
        text += 'x' + std::to_string(*rule.times);
    return text;
}

} // namespace kestsim
