// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "link.h"
#include "reply_locate.h"
#include "steady_wait.h"
#include "trace.h"

namespace kestlink {

namespace {

using Clock = std::chrono::steady_clock;

// What a transaction's read waits for: the command's reply, bytes in front of
// it or not. It ends on the whole reply where the command's rule lets it, and
// otherwise when the line falls silent after the reply has begun.
class ReplyCompletion final : public ReadCompletion {
public:
    ReplyCompletion(std::size_t expectedSize, bool endEarly) : expectedSize_(expectedSize), endEarly_(endEarly) {}
    std::size_t bytesStillNeeded(std::span<const std::uint8_t> received) const override
    {
        if (!endEarly_)
            return protocol::kReplyBufferSize; // as many as may come
        return protocol::bytesToWholeReply(received, expectedSize_);
    }
    bool begun(std::span<const std::uint8_t> received) const override { return protocol::replyBegun(received); }

private:
    std::size_t expectedSize_;
    bool endEarly_;
};

// The commands whose read begins right after the request, on the learned
// pace: those a download or a comparison list repeats, the reads of the
// reader's blocks, and the handshake. The others happen once and keep the
// fixed wait: the count, whose rule of exactly seven bytes needs the
// silence after them, the clock, both erases and the two writes.
bool replyDriven(protocol::Command command)
{
    using protocol::Command;
    switch (command) {
    case Command::Handshake:
    case Command::ReadRecord:
    case Command::LoadCompare:
    case Command::ReadCompare:
    case Command::GetDomain:
    case Command::GetKey: return true;
    default: return false;
    }
}

// A duration in milliseconds with one decimal, for the trace.
std::string msText(PauseLearner::Duration d)
{
    const auto tenths = d.count() / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// The pause the fixed pace gave the reader after this command's reply: its
// wait and the 20 ms of silence, less the time the reply takes on the wire
// at 115200 baud (10 bits a byte). The learned pause never grows past it.
PauseLearner::Duration fixedPaceRest(const protocol::CommandInfo &info)
{
    const auto replyBits = static_cast<long long>(protocol::expectedReplySize(info)) * 10;
    const PauseLearner::Duration onTheWire{replyBits * 1000000 / 115200};
    return std::chrono::duration_cast<PauseLearner::Duration>(info.wait + Pace::kSilence) - onTheWire;
}

} // namespace

ExchangeSize exchangeOf(Exchange exchange)
{
    const auto command = exchange == Exchange::Handshake    ? protocol::Command::Handshake
                         : exchange == Exchange::ReadRecord ? protocol::Command::ReadRecord
                                                            : protocol::Command::LoadCompare;
    const auto &info = protocol::commandInfo(command);
    const std::vector<std::uint8_t> payload(info.payloadLength, 0);
    return {info.wait, protocol::buildRequest(command, payload).size, protocol::expectedReplySize(info)};
}

bool Link::replyDrivenNow(protocol::Command command) const
{
    return paceMode_ != PaceMode::Fixed && replyDriven(command);
}

Link::Attempt Link::requestAndRead(const protocol::CommandInfo &info, const protocol::RequestFrame &request,
                                   bool driven, Reply &reply)
{
    Attempt attempt;
    channel_.purge();
    channel_.write(request.bytes.data(), request.size);
    attempt.sent = Clock::now();
    // On the fixed pace the reader is given its fixed time whether or not it
    // answers sooner; a reply-driven read stands for the read after it.
    if (!driven)
        sleepFor(info.wait);

    const bool endEarly = readEnd() == ReadEnd::WholeReply && protocol::mayEndEarly(info.rule);
    const ReplyCompletion completion(protocol::expectedReplySize(info), endEarly);
    std::size_t received = 0;
    if (!channel_.read(reply.bytes.data(), reply.bytes.size(), &received, &completion,
                       driven ? info.wait : std::chrono::milliseconds{0}))
        received = 0; // a line that failed (hung up) gave nothing to judge
    attempt.ended = Clock::now();
    reply.size = received;
    reply.start = protocol::replyStart(reply.received());
    lineSettle_.readEnded(protocol::wholeFrameAt(reply.frame()), attempt.ended);
    pace_.exchangeEnded(attempt.sent, attempt.ended, info.wait);
    attempt.verdict = protocol::judgeReply(info, reply.frame());
    return attempt;
}

bool Link::transact(protocol::Command command, std::span<const std::uint8_t> payload, Reply &reply)
{
    const auto &info = protocol::commandInfo(command);
    const auto request = protocol::buildRequest(command, payload);

    trace::Lines traceLines; // written once the lock below is released
    std::lock_guard lock(mutex_);
    auto &port = channel_;
    if (port.isClosed()) {
        traceLines.message(std::string(info.name) + ": not connected, nothing sent");
        return false;
    }
    const bool driven = replyDrivenNow(command);
    const bool learning = paceMode_ == PaceMode::Learned;

    lineSettle_.waitBeforeRequest();
    if (learning)
        sleepUntil(pace_.nextRequestAt());
    const auto gap = pace_.gapBefore(Clock::now());
    Attempt attempt = requestAndRead(info, request, driven, reply);
    traceLines.transaction(info, request.view(), reply.received(), attempt.verdict);

    if (learning && attempt.verdict)
        pace_.learner().succeeded(gap);
    if (learning && !attempt.verdict && !port.lineLost()) {
        // Asked once more, after the pause the fixed pace gave the reader,
        // which serves any reader it served.
        const auto failed = attempt.ended;
        lineSettle_.waitBeforeRequest();
        sleepUntil(pace_.retryAt());
        const auto paused = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - failed);
        attempt = requestAndRead(info, request, driven, reply);
        // Answered after the longer pause: the pause kept was too short. A
        // call that fails both times (a refusal, a fault that recurs) says
        // nothing of the reader's rest.
        if (attempt.verdict)
            pace_.learner().failed(gap, fixedPaceRest(info));
        traceLines.transaction(info, request.view(), reply.received(), attempt.verdict,
                               "asked once more, " + std::to_string(paused.count()) +
                                   " ms after the first attempt's read, which went " + msText(gap) +
                                   " ms after the read before it; the pause is now " + msText(pace_.learner().pause()) +
                                   " ms");
    }
    if (!attempt.verdict && port.lineLost()) {
        // Nothing will pass on this handle again. Closed, every later call
        // fails at once instead of waiting out its time, and the device is
        // free for the system to give back (under the same name or a new
        // one) when the reader returns; the next connect finds it.
        port.close();
        lost_ = true;
        traceLines.message(std::string(info.name) + ": the port went away; the connection is closed");
    }
    return attempt.verdict;
}

} // namespace kestlink
