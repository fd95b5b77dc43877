// SPDX-License-Identifier: MIT
// The reader's clock, erasing its records, and clearing the list.
#include <string>

#include "filled_in.h"
#include "kestlink.h"
#include "kestrix_controller.h"
#include "messages.h"
#include "reader_plans.h"

namespace kestrix {

namespace {
constexpr int kBeepHz = 1000;
constexpr int kBeepMs = 500;
} // namespace

void KestrixController::setTime()
{
    if (busy_)
        return;
    const LocalTime now = toolkit_.localTime();
    const DeviceTime clock = deviceTimeFor(now);
    work([this, clock]() -> Step {
        const bool set = KX_SetTime(&clock) == 1;
        return [this, set] {
            if (!set)
                say(text::kSetTimeFailed);
        };
    });
}

void KestrixController::deleteAll()
{
    if (busy_)
        return;
    // The reader's count first, as a download asks it: whether the erase
    // would take the last copy of records that are in no file.
    askCount([this](bool counted, std::uint16_t count) {
        std::string question = text::kDeleteAllQuestion;
        // A reader that does not answer its count gets the plain question.
        const std::size_t unsaved = counted ? records_.unsavedCount() : 0;
        const bool readerHoldsMore = counted && count > records_.size();
        // A line each, appended in steps: "\n" + a string trips GCC 12's
        // -Wrestrict at -O2 (a false alarm).
        const auto addLine = [&question](const std::string &line) {
            question += '\n';
            question += line;
        };
        if (unsaved > 0)
            addLine(filledIn(text::kDeleteAllUnsavedRows, {std::to_string(unsaved)}));
        if (readerHoldsMore)
            addLine(
                filledIn(text::kDeleteAllReaderHoldsMore, {std::to_string(count), std::to_string(records_.size())}));
        // Where records would be lost, Enter answers No.
        const Answer byDefault = unsaved > 0 || readerHoldsMore ? Answer::No : Answer::Yes;
        if (!toolkit_.askYesNo(question, byDefault) || ended_)
            return;
        work([this]() -> Step {
            const bool erased = KX_DeleteAllData() == 1;
            return [this, erased] {
                say(erased ? text::kDeleteAllDone : text::kDeleteAllFailed);
                // Heard whether or not the reader confirmed.
                toolkit_.beep(kBeepHz, kBeepMs);
            };
        });
    });
}

void KestrixController::clearList()
{
    if (busy_)
        return;
    records_.clear();
    view_.rowsReset();
}

} // namespace kestrix
