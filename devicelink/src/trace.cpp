// SPDX-License-Identifier: MIT
#include "trace.h"

#include <cstdio>
#include <cstdlib>

namespace kestlink {

// Maps each OpenFailure to its phrase; the return after the switch covers a value outside the
// listed enumerators and words it as Other.
const char *describe(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::None: return "opened";
    case OpenFailure::NotFound: return "no such port";
    case OpenFailure::PermissionDenied:
        return "permission denied (on Linux, add your user to the 'dialout' group: "
               "sudo usermod -aG dialout $USER, then log in again)";
    case OpenFailure::Busy: return "held by another program";
    case OpenFailure::NotATerminal: return "not a terminal (not a serial port), left untouched";
    case OpenFailure::Other: return "could not be opened";
    }
    return "could not be opened";
}

} // namespace kestlink

namespace kestlink::trace {

// NotOffered breaks to the shared fallback text, as does any unlisted value.
const char *lowLatencyText(LowLatency state)
{
    switch (state) {
    case LowLatency::Set: return "the driver's low-latency mode set";
    case LowLatency::AlreadyOn: return "the driver's low-latency mode already on";
    case LowLatency::NotOffered: break;
    }
    return "no low-latency mode offered by the driver";
}

// Read on every call: unset, empty or exactly "0" means off, while any other text, "00" or "false"
// included, turns tracing on.
bool enabled()
{
    const char *value = std::getenv("KESTLINK_TRACE");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

// Two lowercase digits a byte, high nibble first, with single spaces between bytes and none at the
// ends: {0xAA, 0x04} gives "aa 04", and an empty span gives an empty string.
std::string hex(std::span<const std::uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (auto b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

void message(const std::string &text)
{
    if (!enabled())
        return;
    std::fprintf(stderr, "kestlink: %s\n", text.c_str());
    std::fflush(stderr);
}

// Decides once, at construction, whether this gatherer keeps lines for the rest of its life.
Lines::Lines() : enabled_(enabled()) {}

// Writes the gathered lines in the order they were added, and flushes only when there were any.
Lines::~Lines()
{
    for (const auto &line : lines_)
        std::fprintf(stderr, "kestlink: %s\n", line.c_str());
    if (!lines_.empty())
        std::fflush(stderr);
}

void Lines::message(std::string text)
{
    if (enabled_)
        lines_.push_back(std::move(text));
}

void Lines::portResult(const char *portName, const std::string &path, const std::string &outcome)
{
    if (enabled_)
        lines_.push_back(std::string(portName) + " (" + path + "): " + outcome);
}

// One line per attempt, for example "<command name>: sent aa 04 00 04 55; received nothing (0
// bytes): failed", with "; " and the note added only when a note is given.
void Lines::transaction(const protocol::CommandInfo &command, std::span<const std::uint8_t> request,
                        std::span<const std::uint8_t> reply, bool verdict, const std::string &note)
{
    if (!enabled_)
        return;
    lines_.push_back(std::string(command.name) + ": sent " + hex(request) + "; received " +
                     (reply.empty() ? std::string("nothing") : hex(reply)) + " (" + std::to_string(reply.size()) +
                     " bytes): " + (verdict ? "ok" : "failed") + (note.empty() ? "" : "; " + note));
}

} // namespace kestlink::trace
