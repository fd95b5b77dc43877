// SPDX-License-Identifier: MIT
#include "reply_queue.h"

#include <algorithm>

namespace kestsim {

void ReplyQueue::push(const Delivery &delivery, Clock::time_point arrived)
{
    // Pieces with no bytes are dropped. A fault that sends nothing therefore queues nothing,
    // though its timing fields go with it.
    for (const auto &piece : delivery.pieces) {
        if (!piece.bytes.empty()) {
            pieces_.push_back({piece, arrived, {}, 0});
        }
    }
}

ReplyQueue::Piece &ReplyQueue::head()
{
    auto &piece = pieces_.front();
    if (!piece.start) {
        // The start is fixed only when the piece reaches the head, because only then is the
        // previous end known. Example: a piece arrived at t with notBefore 30 ms, and the previous
        // piece ended at t+40 ms with pauseBefore 5 ms; it starts at the later value, t+45 ms.
        piece.start = std::max(piece.arrived + piece.content.notBefore, lastEnd_ + piece.content.pauseBefore);
    }
    return piece;
}

std::span<const std::uint8_t> ReplyQueue::due(Clock::time_point now)
{
    if (pieces_.empty())
        return {};
    auto &piece = head();
    const auto &bytes = piece.content.bytes;
    // Asks the pace how many bytes fit into the time since the start, within the piece's size, and
    // returns only the part not yet written.
    const auto sent = pace_.bytesSentBy(now - *piece.start, bytes.size());
    if (sent <= piece.written)
        return {};
    return std::span(bytes).subspan(piece.written, sent - piece.written);
}

void ReplyQueue::written(std::size_t count, Clock::time_point now)
{
    if (pieces_.empty())
        return;
    auto &piece = head();
    piece.written += count;
    if (piece.written >= piece.content.bytes.size()) {
        const auto scheduledEnd =
            *piece.start + std::chrono::duration_cast<Clock::duration>(pace_.durationOf(piece.content.bytes.size()));
        // Taking the later of the scheduled end and the actual write means a write that ran late
        // pushes the next pause back, rather than shortening it.
        lastEnd_ = std::max(scheduledEnd, now);
        sentAny_ = true;
        pieces_.pop_front();
    }
}

std::optional<std::chrono::milliseconds> ReplyQueue::sinceLastByte(Clock::time_point now) const
{
    if (!pieces_.empty())
        return std::chrono::milliseconds{0};
    if (!sentAny_)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::max(now - lastEnd_, Clock::duration::zero()));
}

std::optional<ReplyQueue::Clock::time_point> ReplyQueue::nextDue()
{
    if (pieces_.empty())
        return std::nullopt;
    auto &piece = head();
    // The byte after the last written one is due once the pace's time for written+1 bytes has
    // passed since the start.
    return *piece.start + std::chrono::duration_cast<Clock::duration>(pace_.durationOf(piece.written + 1));
}

} // namespace kestsim
