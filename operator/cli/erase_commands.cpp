// SPDX-License-Identifier: MIT
// kestlink erase and kestlink compare erase: asked first, as the dialog does;
// the records' erase says first how many the reader holds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "cli_commands.h"
#include "confirm.h"
#include "exit_status.h"
#include "kestlink.h"
#include "messages.h"

namespace kestlink_cli {

namespace {

// What erasing would take: the reader's count, asked before the question
// when the erase is of records, so that nobody erases unaware of how many.
struct Erasing {
    const char *question;
    std::int32_t (*command)();
    const char *done;
    const char *failed;
    bool countFirst;
};

int erase(const CommonOptions &common, bool yes, const Erasing &what)
{
    std::optional<Session> session;
    std::string question = what.question;
    std::string holds; // "the reader holds 300 records", when counted
    if (!yes && what.countFirst) {
        session = connectReader(common);
        std::uint16_t count = 0;
        if (session && KX_QueryNumber(&count) == 1) {
            holds = "the reader holds " + std::to_string(count) + (count == 1 ? " record" : " records");
            question += " (" + holds + ")";
        } else if (session && ::isatty(STDIN_FILENO) == 1) {
            sayError(session->where, kestrix::text::kCountFailed);
        }
    }
    switch (askConsent(question, yes)) {
    case Consent::Given: break;
    case Consent::Declined: sayNote(common, "nothing erased"); return kSuccess;
    case Consent::Refused:
        sayError("", (holds.empty() ? std::string() : holds + "; ") +
                         "standard input is not a terminal: give --yes to erase without asking");
        return kWrongUsage;
    }
    if (!session)
        session = connectReader(common);
    if (!session)
        return kReaderFailed;
    const bool erased = what.command() == 1;
    if (!erased) {
        sayError(session->where, what.failed);
    } else {
        sayNote(common, what.done);
    }
    // The dialog beeps either way; a terminal rings its bell.
    if (!common.quiet && ::isatty(STDERR_FILENO) == 1)
        std::fputs("\a", stderr);
    return erased ? kSuccess : kReaderFailed;
}

std::int32_t deleteAll() { return KX_DeleteAllData(); }
std::int32_t deleteCompare() { return KX_DeleteCmpData(); }

} // namespace

int runErase(const CommonOptions &common, bool yes)
{
    return erase(common, yes,
                 {kestrix::text::kDeleteAllQuestion, deleteAll, kestrix::text::kDeleteAllDone,
                  kestrix::text::kDeleteAllFailed, true});
}

int runCompareErase(const CommonOptions &common, bool yes)
{
    return erase(common, yes,
                 {kestrix::text::kDeleteCompareQuestion, deleteCompare, kestrix::text::kDeleteCompareDone,
                  kestrix::text::kDeleteCompareFailed, false});
}

} // namespace kestlink_cli
