// SPDX-License-Identifier: MIT
// The one loop of every download.
#include <string>

#include "download.h"
#include "filled_in.h"

namespace kestrix {

// Delivers the plan's items in order and ends at the first stop request or failed item. The
// outcome holds how the loop ended and the index reached, which equals the number of items
// delivered.
DownloadOutcome runDownloadLoop(const DownloadPlan &plan, const std::atomic<bool> &stop,
                                const std::function<void(int ms)> &sleepMs,
                                const std::function<void(std::size_t i, DownloadItem &&item)> &delivered)
{
    if (plan.pauseFirst)
        sleepMs(kPauseBeforeDownloadMs);
    for (std::size_t i = 0; i < plan.count; ++i) {
        // Checked before each fetch, so an item already fetched is always delivered.
        if (stop)
            return {DownloadEnd::Stopped, i};
        DownloadItem item = plan.item(i);
        if (!item.ok)
            return {item.lost ? DownloadEnd::Lost : DownloadEnd::Failed, i};
        delivered(i, std::move(item));
    }
    return {DownloadEnd::Done, plan.count};
}

// Fills the format's %1 with the count in decimal.
std::string withCount(const char *format, std::size_t count) { return filledIn(format, {std::to_string(count)}); }

} // namespace kestrix
