// SPDX-License-Identifier: MIT
// How fast the library talks to readers of several kinds, on the learned and
// on the fixed pace, beside what the wire itself needs: through this library
// and through the 64-bit and 32-bit Windows DLLs under Wine, against the
// virtual reader paced at 115200 baud. KX_ReadData for N records (default
// 1000) from a prompt reader, from readers that need 8, 20 and 40 ms of rest
// after each reply, and from a reader that answers after 24 ms and sends a
// stray byte 4 ms after each reply; KX_LoadCmpData for 1000 comparison
// entries; KX_Connect to a reader on COM3. Each reader is met on a new
// connection, so the learned pace learns it from none. Prints figures; never
// fails on them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link.h"
#include "kestsim/command.h"
#include "kestsim/sample_records.h"
#include "kestsim/simulator.h"
#include "kestsim/virtual_reader.h"
#include "kestsim/wire_pace.h"
#include "read_timing.h"
#include "kestrix_testing/wine/wine_link.h"
#include "kestrix_testing/wine/wine_session.h"

namespace {

using kestlink::PaceMode;
using kestrix::testing::Build;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

// Counts taken from the command line. parseCount holds each between 1 and kestsim::kMaxRecords,
// and the defaults are the ones the usage text gives.
struct Options {
    std::size_t records = 1000;
    // How many records are read from a reader kind whose strayCalls flag is set; every other kind
    // reads `records`.
    std::size_t strayCalls = 100;
    std::size_t compareEntries = 1000;
    // The fixed pace's figures are its fixed waits; fewer calls show them.
    std::size_t fixedRecords = 200;
    // On the fixed pace, at most this many comparison entries are sent, taking the smaller of this
    // and compareEntries.
    std::size_t fixedEntries = 50;
    // How many KX_Connect calls timeConnects makes, with a 100 ms idle before each.
    std::size_t connects = 20;
};

// Accepts only decimal digits with nothing after them, and a value from 1 to max. For example
// "12x" stops at 'x' and fails, "0" fails, and "-1" fails because strtoul wraps it to a huge value
// above max. On failure `out` keeps its old value.
bool parseCount(const char *text, std::size_t max, std::size_t &out)
{
    char *end = nullptr;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (*end != '\0' || n == 0 || n > max)
        return false;
    out = n;
    return true;
}

// Each argument must be one of the named counts followed by its value. An unknown argument, a name
// with no value after it, or a bad value fails the whole parse. A count given twice keeps its last
// value.
bool parseOptions(int argc, char **argv, Options &options)
{
    const struct {
        const char *name;
        std::size_t *value;
    } counts[] = {
        {"--records", &options.records},
        {"--stray-calls", &options.strayCalls},
        {"--compare-entries", &options.compareEntries},
        {"--fixed-records", &options.fixedRecords},
        {"--fixed-entries", &options.fixedEntries},
        {"--connects", &options.connects},
    };
    for (int i = 1; i < argc; ++i) {
        bool known = false;
        for (const auto &c : counts) {
            // A name that differs, or a name in the last position with no value after it, is
            // skipped, which leaves `known` false.
            if (std::strcmp(argv[i], c.name) != 0 || i + 1 >= argc)
                continue;
            // Moves i onto the value, so the outer loop's ++i lands on the next name.
            if (!parseCount(argv[++i], kestsim::kMaxRecords, *c.value))
                return false;
            known = true;
        }
        if (!known)
            return false;
    }
    return true;
}

// The Windows builds this benchmark was built with, unless the environment
// names others.
void defaultToTheBuiltWindowsDlls()
{
#if defined(KESTLINK_BENCH_PROBE_WIN64)
    ::setenv("KESTLINK_PROBE_WIN64", KESTLINK_BENCH_PROBE_WIN64, 0);
    ::setenv("KESTLINK_PROBE_WIN32", KESTLINK_BENCH_PROBE_WIN32, 0);
    ::setenv("KESTLINK_WINE_PREFIX", KESTLINK_BENCH_WINE_PREFIX, 0);
#endif
}

// Any mode other than Fixed reads "learned". The same text goes into printed names and into
// KESTLINK_PACE for the Wine probes.
const char *nameOf(PaceMode pace) { return pace == PaceMode::Fixed ? "fixed" : "learned"; }

// One build of the library on one pace.
struct Subject {
    std::string build;
    Build kind;
    PaceMode pace;
    // For example "Linux, learned pace". Runs, progress lines and summary rows are all named this
    // way.
    std::string name() const { return build + ", " + nameOf(pace) + " pace"; }
};

// The library of this process chooses its pace here; a Windows DLL reads
// KESTLINK_PACE in the probe's environment, which the probe takes from this
// process when it starts.
std::unique_ptr<kestrix::testing::LinkUnderTest> open(const Subject &s, const kestsim::Simulator &sim)
{
    std::unique_ptr<kestrix::testing::LinkUnderTest> link;
    // The native build sets the pace on the process-wide link before the in-process link is made.
    // main clears it again after every run.
    if (s.kind == Build::Native) {
        kestlink::processLink().setPaceMode(s.pace);
        link = kestrix::testing::inProcessLink();
    } else {
        // An empty probe path means the build is absent. That returns nullptr, just as a failed
        // connect does.
        const auto probe = kestrix::testing::probeOf(s.kind);
        if (probe.empty())
            return nullptr;
        ::setenv("KESTLINK_PACE", nameOf(s.pace), 1);
        link = kestrix::testing::wineLink(probe);
        ::unsetenv("KESTLINK_PACE");
    }
    // The link must be pointed at the simulator's port directory before connect can find the
    // reader there.
    link->usePortsOf(sim);
    // connect reports success as 1. Any other value is printed to stderr and the link is dropped.
    if (link->connect() != 1) {
        std::fprintf(stderr, "%s: could not connect to the virtual reader in %s\n", s.name().c_str(),
                     sim.portDirectory().c_str());
        return nullptr;
    }
    return link;
}

// A reader the records are read from, and what the wire and the reader
// need for each at least.
struct ReaderKind {
    std::string name;
    std::vector<kestsim::FaultRule> rules;
    // The least time per record: the wire's request and reply, plus any rest or delay this reader
    // adds.
    double floorMs;
    bool strayCalls;              // read as many records as --stray-calls says
    // Absent means only correctness is judged. The prompt reader, first in order, takes its goal
    // in main from the build instead.
    std::optional<double> goalMs; // on the learned pace
};

// Five kinds in a fixed order, and main indexes each Measured::readers by this order. Each rest
// reader's floor is the wire plus its rest, and its goal is 3 ms above that. With a 5 ms wire, the
// 20 ms reader gets floor 25 and goal 28.
std::vector<ReaderKind> readerKinds(double wireMs, double requestMs, double replyMs)
{
    using kestsim::FaultKind;
    using kestsim::FaultRule;
    constexpr auto kRead = kestsim::command::kReadRecord;
    std::vector<ReaderKind> kinds;
    kinds.push_back({"a prompt reader", {}, wireMs, false, std::nullopt});
    for (const milliseconds rest : {8ms, 20ms, 40ms}) {
        const double restMs = static_cast<double>(rest.count());
        kinds.push_back({"a reader that needs " + std::to_string(rest.count()) + " ms of rest",
                         {FaultRule{FaultKind::Rest, kRead, 1, std::nullopt, rest}},
                         wireMs + restMs,
                         false,
                         wireMs + restMs + 3.0});
    }
    // The floor counts the request, the 24 ms delay and the reply, but not the stray byte after
    // it. This is the one kind read strayCalls times, with no time goal.
    kinds.push_back({"a reader answering after 24 ms with a stray byte 4 ms later",
                     {FaultRule{FaultKind::Delay, kRead, 1, std::nullopt, 24ms},
                      FaultRule{FaultKind::StrayBytes, kRead, 1, std::nullopt, 4ms}},
                     requestMs + 24.0 + replyMs,
                     true,
                     std::nullopt});
    return kinds;
}

// Results of one subject. ran is true only when measure connected. A non-empty notRun means the
// Wine build was skipped before any attempt.
struct Measured {
    Subject subject;
    bool ran = false;
    std::string notRun;
    // Indexed like readerKinds(), one ReadTimes per kind, filled only when ran.
    std::vector<kestbench::ReadTimes> readers; // in the order of readerKinds()
    kestbench::ReadTimes compare;
    // Set by measure after comparing what the reader holds with what was sent.
    bool compareListRight = false;
    kestbench::ReadTimes connects;
};

// Turns a byte count into milliseconds on a wire at `baud`, as the simulator's WirePace paces it.
double wireMsFor(std::size_t bytes, unsigned baud)
{
    return std::chrono::duration<double, std::milli>(kestsim::WirePace(baud).durationOf(bytes)).count();
}

// Cycles through the records with i % size, so 1000 entries from 1000 records use each once and
// 1500 reuse the first 500. `records` must not be empty; main always asks for at least one.
std::vector<kestsim::CompareEntry> compareEntries(const std::vector<kestsim::Record> &records, std::size_t count)
{
    std::vector<kestsim::CompareEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(entries[i].data(), records[i % records.size()].data(), entries[i].size());
    return entries;
}

// Runs everything through one subject; false when it could not connect.
bool measure(Measured &m, kestsim::Simulator &sim, kestsim::VirtualReader &reader, const Options &options,
             const std::vector<ReaderKind> &kinds, const std::vector<kestsim::Record> &records)
{
    auto link = open(m.subject, sim);
    if (!link)
        return false;
    const bool fixed = m.subject.pace == PaceMode::Fixed;
    for (const auto &kind : kinds) {
        std::size_t count = kind.strayCalls ? options.strayCalls : options.records;
        if (fixed)
            count = std::min(count, options.fixedRecords);
        // Faults are cleared before the fresh connect and this kind's rules are added after it.
        reader.clearFaults();
        link->connect(); // a new connection learns this reader from none
        for (const auto &rule : kind.rules)
            reader.addFault(rule);
        std::fprintf(stderr, "   %s: %zu records from %s\n", m.subject.name().c_str(), count, kind.name.c_str());
        // The first `count` sample records are the expected replies. count never exceeds
        // records.size(), because main made max(records, strayCalls) of them and the fixed cap
        // only lowers it.
        m.readers.push_back(kestbench::timeReads(*link, {records.begin(), records.begin() + static_cast<long>(count)}));
    }
    // Comparison loads and connects are timed against a reader with no faults.
    reader.clearFaults();

    link->connect();
    // Empties the reader's list so the check below sees only this run's entries.
    reader.setCompareList({});
    const auto entries = compareEntries(records, fixed ? std::min(options.compareEntries, options.fixedEntries)
                                                       : options.compareEntries);
    // Copies each entry into the library's CompareEntry cardNumber field, which is the form
    // timeCompareLoads sends.
    std::vector<CompareEntry> sent(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::memcpy(sent[i].cardNumber, entries[i].data(), entries[i].size());
    m.compare = kestbench::timeCompareLoads(*link, sent);
    const auto list = reader.compareList();
    // Right only if the reader holds exactly as many entries, each under a number within range and
    // equal to the entry sent at that index.
    m.compareListRight = list.size() == entries.size();
    for (const auto &[number, entry] : list)
        m.compareListRight = m.compareListRight && number < entries.size() && entry == entries[number];

    // Passes the 100 ms idle that the connect heading and summary describe.
    m.connects = kestbench::timeConnects(*link, options.connects, 100ms);
    link->close();
    return true;
}

void printTimes(const std::string &name, const kestbench::ReadTimes &t, double floorMs)
{
    // Total is printed in seconds, and the mean also as a multiple of the floor: a 10 ms mean on a
    // 5 ms floor prints 2.000x.
    std::printf("%-36s %8.3f %8.3f %8.3f %8.1f %8.3fx %5zu/%zu %6zu\n", name.c_str(), t.meanMs, t.medianMs, t.maxMs,
                t.totalMs / 1000.0, t.meanMs / floorMs, t.failed, t.reads, t.wrong);
}

void printHeading(const std::string &what, double floorMs)
{
    // Column widths match those printTimes uses, so the rows line up under this heading.
    std::printf("\n%s (floor %.2f ms)\n%-36s %8s %8s %8s %8s %9s %7s %6s\n", what.c_str(), floorMs, "", "mean ms",
                "median", "max", "total s", "/floor", "failed", "wrong");
}

const char *verdict(bool right, bool metGoal)
{
    // A failed or wrong call makes the verdict "no", whatever the time.
    return !right ? "no: calls failed or wrong" : metGoal ? "met" : "missed";
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--records N] [--stray-calls N] [--compare-entries N] [--fixed-records N] "
                     "[--fixed-entries N] [--connects N]   (1 to 65535; defaults 1000, 100, 1000, 200, 50, 20)\n",
                     argv[0]);
        return 2;
    }
    // Runs before any probe starts, so every Wine run sees these defaults unless the environment
    // already set them.
    defaultToTheBuiltWindowsDlls();

    kestsim::Simulator sim;
    kestsim::ReaderOptions readerOptions;
    // One set of sample records is large enough for both the ordinary and the stray-byte reads.
    readerOptions.records = kestsim::sampleRecords(std::max(options.records, options.strayCalls));
    // baud and the records are copied before readerOptions is moved into the simulator.
    const unsigned baud = readerOptions.baud;
    const auto records = readerOptions.records;
    auto &reader = sim.addReader(3, std::move(readerOptions));

    // The floors, from the exchanges as the library makes them.
    const auto record = kestlink::exchangeOf(kestlink::Exchange::ReadRecord);
    const auto entry = kestlink::exchangeOf(kestlink::Exchange::LoadCompare);
    const auto handshake = kestlink::exchangeOf(kestlink::Exchange::Handshake);
    // A record's floor is its request and reply on the wire. The rest and stray kinds build on
    // these two parts.
    const double requestMs = wireMsFor(record.requestBytes, baud);
    const double replyMs = wireMsFor(record.replyBytes, baud);
    const double recordFloorMs = requestMs + replyMs;
    const double entryFloorMs = wireMsFor(entry.requestBytes + entry.replyBytes, baud);
    const double connectFloorMs = wireMsFor(handshake.requestBytes + handshake.replyBytes, baud);
    const auto kinds = readerKinds(recordFloorMs, requestMs, replyMs);

    std::printf("The virtual reader at %u baud; the floor is what the wire needs (a record's %zu-byte request and "
                "%zu-byte reply: %.2f ms), with the reader's own time where it takes some.\n",
                baud, record.requestBytes, record.replyBytes, recordFloorMs);
    std::printf("The learned pace reads each reply as soon as it is whole; the fixed pace sleeps each command's "
                "fixed wait (%lld ms for a record) before it reads. Under Wine each call is timed inside the Windows "
                "process. The fixed pace reads %zu records and %zu entries of each.\n",
                static_cast<long long>(record.wait.count()), options.fixedRecords, options.fixedEntries);

    // Six runs: each build, learned pace first, then fixed. The summary below relies on that
    // pairing, taking runs r and r + 1.
    std::vector<Measured> runs;
    for (const auto &[build, kind] :
         {std::pair{"Linux", Build::Native}, std::pair{"Win64 DLL under Wine", Build::Win64},
          std::pair{"Win32 DLL under Wine", Build::Win32}})
        for (const PaceMode pace : {PaceMode::Learned, PaceMode::Fixed}) {
            Measured m;
            m.subject = {build, kind, pace};
            runs.push_back(std::move(m));
        }
    for (auto &run : runs) {
        std::fprintf(stderr, "-- %s\n", run.subject.name().c_str());
        // A Wine build that is missing, or that WineSession says cannot run, records why and is
        // skipped with ran left false.
        if (run.subject.kind != Build::Native) {
            const auto probe = kestrix::testing::probeOf(run.subject.kind);
            if (const auto why = kestrix::testing::WineSession::whyNotRunnable(probe); probe.empty() || !why.empty()) {
                run.notRun = probe.empty() ? "no such build" : why;
                std::fprintf(stderr, "%s: not run: %s\n", run.subject.name().c_str(), run.notRun.c_str());
                continue;
            }
        }
        run.ran = measure(run, sim, reader, options, kinds, records);
    }
    kestlink::processLink().setPaceMode(std::nullopt);

    // One table per reader kind. Runs that did not run are left out.
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        printHeading("KX_ReadData from " + kinds[k].name, kinds[k].floorMs);
        for (const auto &run : runs)
            if (run.ran)
                printTimes(run.subject.name(), run.readers[k], kinds[k].floorMs);
    }
    printHeading("KX_LoadCmpData to a prompt reader", entryFloorMs);
    for (const auto &run : runs)
        if (run.ran)
            printTimes(run.subject.name(), run.compare, entryFloorMs);
    printHeading("KX_Connect to a reader on COM3, each after 100 ms idle", connectFloorMs);
    for (const auto &run : runs)
        if (run.ran)
            printTimes(run.subject.name(), run.connects, connectFloorMs);
    std::printf("\n");

    // The rows scripts/bench.sh gathers into its summary: measure | figure | goal | met. Each build's learned
    // pace is judged; its fixed pace stands beside it.
    bool clean = true;
    // Steps by two: the learned run is judged and the fixed run is shown beside it.
    for (std::size_t r = 0; r < runs.size(); r += 2) {
        const Measured &learned = runs[r];
        const Measured &fixed = runs[r + 1];
        const std::string &build = learned.subject.build;
        if (!learned.ran) {
            std::printf("| downloads through the %s | not run (%s) | | no |\n", build.c_str(),
                        learned.notRun.empty() ? "it did not connect" : learned.notRun.c_str());
            // A build this machine cannot run leaves clean true. A build that failed to connect
            // turns it false.
            clean = clean && !learned.notRun.empty(); // a build this machine cannot run is no failure
            continue;
        }
        // Appends the fixed pace's figure, formatted by `figure`, or says the fixed pace did not
        // run.
        const auto besideFixed = [&](auto figure) {
            return fixed.ran ? "; fixed pace " + figure(fixed) : std::string("; fixed pace not run");
        };
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const auto &t = learned.readers[k];
            const bool right = t.failed + t.wrong == 0;
            clean = clean && right;
            // The prompt reader's goal is 5 ms natively and 6 ms for the DLLs. Rest readers use
            // their goalMs, and the stray reader's 0 is never judged.
            const double goal =
                k == 0 ? (learned.subject.kind == Build::Native ? 5.0 : 6.0) : kinds[k].goalMs.value_or(0.0);
            const bool judged = k == 0 || kinds[k].goalMs;
            const std::string fixedText = besideFixed([&](const Measured &f) {
                const auto &ft = f.readers[k];
                char text[96];
                std::snprintf(text, sizeof text, "%.2f ms, %zu of %zu failed or wrong", ft.meanMs, ft.failed + ft.wrong,
                              ft.reads);
                return std::string(text);
            });
            char goalText[64];
            if (judged)
                std::snprintf(goalText, sizeof goalText, "every record right, at most %.1f ms", goal);
            else
                std::snprintf(goalText, sizeof goalText, "every record right");
            // When judged is false the time passes, so only correctness sets the verdict.
            std::printf("| %zu records from %s, %s | %.2f ms per record (floor %.2f), %zu of %zu failed or wrong%s "
                        "| %s | %s |\n",
                        t.reads, kinds[k].name.c_str(), build.c_str(), t.meanMs, kinds[k].floorMs, t.failed + t.wrong,
                        t.reads, fixedText.c_str(), goalText, verdict(right, !judged || t.meanMs <= goal));
        }
        const double compareSeconds = learned.compare.totalMs / 1000.0;
        // Needs no failed load and the reader's list to match what was sent.
        const bool compareRight = learned.compare.failed == 0 && learned.compareListRight;
        clean = clean && compareRight;
        const std::string fixedCompare = besideFixed([&](const Measured &f) {
            char text[96];
            // Projects the fixed pace's mean onto the learned run's entry count. A 60 ms mean over
            // 1000 entries gives 60 s.
            std::snprintf(text, sizeof text, "%.1f ms an entry (%zu sent), %.0f s for %zu", f.compare.meanMs,
                          f.compare.reads, f.compare.meanMs * static_cast<double>(learned.compare.reads) / 1000.0,
                          learned.compare.reads);
            return std::string(text);
        });
        std::printf("| %zu comparison entries to a prompt reader, %s | %.2f s (%.2f ms an entry, floor %.2f)%s | "
                    "every entry right, at most 4 s for 1000 | %s |\n",
                    learned.compare.reads, build.c_str(), compareSeconds, learned.compare.meanMs, entryFloorMs,
                    fixedCompare.c_str(),
                    verdict(compareRight, compareSeconds * 1000.0 / static_cast<double>(learned.compare.reads) <= 4.0));
        const bool connected = learned.connects.failed == 0;
        clean = clean && connected;
        const std::string fixedConnect = besideFixed([&](const Measured &f) {
            char text[48];
            std::snprintf(text, sizeof text, "%.1f ms", f.connects.meanMs);
            return std::string(text);
        });
        std::printf("| connect to a reader on COM3, %s | %.2f ms (median %.2f, floor %.2f)%s | at most 20 ms | %s |\n",
                    build.c_str(), learned.connects.meanMs, learned.connects.medianMs, connectFloorMs,
                    fixedConnect.c_str(), verdict(connected, learned.connects.meanMs <= 20.0));
    }
    // The exit status is 0 only if every judged learned-pace run had no failed or wrong call.
    return clean ? 0 : 1;
}
