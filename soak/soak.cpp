// SPDX-License-Identifier: MIT
#include "soak.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <thread>

#include "call.h"
#include "cost_model.h"
#include "fault_rules.h"
#include "kestsim/fault_text.h"
#include "limits.h"
#include "report.h"

namespace soak {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The virtual reader is added on this port number, and run prints the path of its port.
constexpr int kComPort = 3;
// The number of records both at construction and at every quiet point, so the two resource
// measurements meet the same reader state.
constexpr std::size_t kBaselineRecords = 300;
constexpr int kMaxRecords = 3000;               // re-seeded with 1 to this many
constexpr unsigned long kMaxProblemsShown = 30; // the rest are only counted
// Used only after a hang-up, once the first reconnect has failed: up to five more tries, 200 ms
// apart.
constexpr int kReconnectAttempts = 5;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Produces text such as "set-time #7 with bad-checksum", followed by each fault rule in brackets.
// It is used both for problem lines and as the "call before" text.
std::string describe(const Step &step)
{
    std::string text = std::string(info(step.command).name) + " #" + std::to_string(step.number) + " with " +
                       std::string(faultName(step.fault));
    for (const auto &rule : step.rules)
        text += " [" + kestsim::formatFaultRule(rule) + "]";
    return text;
}

// A call is asked once; once more when it failed, but never after a hang-up.
// A reader that needs a rest may turn away the first attempt of a call that
// then succeeds.
bool requestsOwed(const Step &step, bool verdict, std::size_t requests)
{
    // Turns the rule above into request counts. Rest or Busy with success: 1 or 2 requests.
    // Hang-up: exactly 1, whatever the verdict. Any other success: 1. Any other failure: 2. For
    // example, set-time with bad-checksum is expected to fail, so the reader must have seen 2
    // requests.
    if ((step.fault == kestsim::FaultKind::Rest || step.fault == kestsim::FaultKind::Busy) && verdict)
        return requests == 1 || requests == 2;
    if (verdict || step.fault == kestsim::FaultKind::HangUp)
        return requests == 1;
    return requests == 2;
}

} // namespace

// The random generator is seeded from the options, so a run can be repeated with the seed that run
// prints at the end. The sweep holds every command with every fault, 11 × 15 = 165 pairs, shuffled
// with that same generator.
Soak::Soak(const Options &options) : options_(options), rng_(options.seed), model_(kBaselineRecords)
{
    reader_ = &sim_.addReader(kComPort);
    model_.copyTo(*reader_);
    ::unsetenv("KESTLINK_TRACE"); // ten thousand trace lines would drown the figures

    for (const auto &c : commands())
        for (const auto &f : allFaults())
            sweep_.emplace_back(c.command, f);
    std::shuffle(sweep_.begin(), sweep_.end(), rng_);
}

Soak::~Soak() { KX_Close(); }

// The counter grows on every problem, so after the thirtieth nothing more is printed. The tally
// still counts every problem.
void Soak::problem(std::size_t index, const Step &step, const char *what, int result)
{
    if (++problemsShown_ > kMaxProblemsShown)
        return;
    // What the call before left on the line may matter too.
    std::cerr << "call " << index << ": " << describe(step) << ": " << what << " (returned " << result
              << "); the call before: " << previous_ << "\n";
}

// The excess is the time taken minus attemptsTime. For example, set-time (200 ms wait) with 2
// attempts gives attemptsTime = 2 × 338 = 676 ms, so a call of 700 ms has an excess of 24 ms. Its
// limit is 676 + 2 × 200 + 500 = 1576 ms.
void Soak::checkTime(const Step &step, Clock::duration took, std::size_t attempts, std::size_t index)
{
    const auto &c = info(step.command);
    const double excess = millis(took) - static_cast<double>(attemptsTime(c.wait, attempts).count());
    if (excess > tally_.worstExcessMs) {
        tally_.worstExcessMs = excess;
        tally_.worstCall = std::string(c.name) + " with " + std::string(faultName(step.fault));
    }
    if (took > callLimit(c.wait, attempts)) {
        ++tally_.overLong;
        problem(index, step, "took longer than its wait + read time-out + margin", -1);
    }
}

// Connecting is held to callLimit(200ms), that is 200 + 138 + 200 + 500 = 1038 ms. The reader's
// request count is cleared afterwards, so what the connect sent is not counted with a call's
// requests.
bool Soak::timedConnect(std::size_t index)
{
    const auto start = Clock::now();
    const bool ok = KX_Connect() == 1;
    const auto took = Clock::now() - start;
    reader_->clearRequests();
    if (took > callLimit(200ms)) {
        ++tally_.overLong;
        std::cerr << "call " << index << ": KX_Connect took " << millis(took) << " ms\n";
    }
    return ok;
}

// Returns false only when all six connects fail, and oneCall then sets lost_, which ends the run.
// Only a connect that succeeds at the first try raises recoveries; a later success only leaves
// failedReconnects raised.
bool Soak::recover(std::size_t index)
{
    ++tally_.hangUps;
    // The line dropped under the call: the library closed it and says so.
    if (KX_GetLinkState() != KX_LINK_LOST) {
        ++tally_.lossesUnsaid;
        std::cerr << "call " << index << ": KX_GetLinkState gave " << KX_GetLinkState() << " after a hang-up\n";
    }
    std::this_thread::sleep_for(kHangUpPause);
    if (timedConnect(index)) {
        ++tally_.recoveries;
        return true;
    }
    for (int attempt = 0; attempt < kReconnectAttempts; ++attempt) {
        ++tally_.failedReconnects;
        std::cerr << "call " << index << ": KX_Connect gave 0 after a hang-up\n";
        std::this_thread::sleep_for(200ms);
        if (timedConnect(index))
            return true;
    }
    return false;
}

void Soak::oneCall(std::size_t index, const Step &step)
{
    reader_->clearFaults();
    for (const auto &rule : step.rules)
        reader_->addFault(rule);
    reader_->clearRequests();

    // The expectation is taken from the model before the call, because model_.apply further down
    // moves the model to the state after the command.
    const Expectation expected = model_.expect(step);
    const Outcome o = perform(step, expected);

    const auto requests = reader_->requestCount();
    // The faults are removed right after the call, so the reconnect in recover and the memory
    // comparison below meet a healthy reader.
    reader_->clearFaults();
    ++tally_.calls[indexOf(step.command)][indexOf(step.fault)];
    if (o.result == 1)
        ++tally_.successes;

    if (o.result != (expected.verdict ? 1 : 0)) {
        ++tally_.wrongVerdicts;
        problem(index, step, expected.verdict ? "expected success" : "expected failure", o.result);
    }
    if (!o.outputMatches) {
        ++tally_.wrongData;
        problem(index, step, "output differs from the reader's data", o.result);
    }
    if (!o.untouchedOnFailure) {
        ++tally_.buffersTouched;
        problem(index, step, "failed but wrote to the caller's buffer", o.result);
    }
    if (!o.guardsIntact) {
        ++tally_.outOfBounds;
        problem(index, step, "wrote outside the caller's buffer", o.result);
    }
    if (!requestsOwed(step, expected.verdict, requests)) {
        ++tally_.wireMismatches;
        problem(index, step, ("the reader received " + std::to_string(requests) + " requests").c_str(), o.result);
    }
    // At least one attempt's time is allowed, even when the reader counted no request at all.
    checkTime(step, o.took, std::max<std::size_t>(requests, 1), index);

    // The model is moved on before recover and before the comparison, so both compare against the
    // state the command should have left.
    model_.apply(step);
    previous_ = describe(step);
    if (step.fault == kestsim::FaultKind::HangUp && !recover(index))
        lost_ = true;
    // Read-record calls skip this comparison. After a mismatch the model is copied back into the
    // reader, so later calls are judged from a known state and one divergence is not counted again
    // on every call that follows.
    if (step.command != Command::ReadRecord && !model_.agreesWith(*reader_)) {
        ++tally_.stateMismatches;
        problem(index, step, "the reader's memory is not what the calls made it", o.result);
        model_.copyTo(*reader_); // go on from a known state
    }
    // Once the records are gone (after a delete-all took effect), the reader gets a random 1 to
    // 3000 records, so later reads have something to return.
    if (model_.recordsEmpty()) {
        model_.setRecords(static_cast<std::size_t>(std::uniform_int_distribution<int>(1, kMaxRecords)(rng_)));
        model_.copyTo(*reader_);
        ++tally_.reseeds;
    }
}

// Resets records, the compare list, faults and request count, then measures. This makes the
// measurement after the sweep and the one at the end comparable.
Resources Soak::quietPoint()
{
    model_.setRecords(kBaselineRecords);
    model_.clearCompareList();
    model_.copyTo(*reader_);
    reader_->clearFaults();
    reader_->clearRequests();
    return measureResources();
}

void Soak::progress(std::size_t done, Clock::time_point start)
{
    const auto r = measureResources();
    std::cout << "[" << std::setw(6) << done << "/" << options_.calls << "] " << std::fixed << std::setprecision(0)
              << millis(Clock::now() - start) / 1000.0 << " s, wrong verdicts " << tally_.wrongVerdicts
              << ", over-long " << tally_.overLong << ", hang-ups " << tally_.hangUps << ", fds " << r.openFds
              << ", heap " << r.heapInUse << std::endl;
}

int Soak::run()
{
    // With fewer calls than the sweep's 165 pairs, only the first ones of the shuffled sweep are
    // run.
    const std::size_t swept = std::min(options_.calls, sweep_.size());
    std::cout << "kestlink soak: " << options_.calls << " calls, seed " << options_.seed << '\n'
              << "virtual reader on " << sim_.portPath(kComPort).string() << '\n'
              << "estimated run time: " << std::fixed << std::setprecision(0)
              << estimateSeconds(options_.calls, sweep_.size()) << " s\n"
              << "first " << swept << " calls: every command with every fault once, in random order; then "
              << "random commands and faults\n"
              << "per-call limit: for each attempt its fixed wait + " << kReadTimeout.count() << " ms read time-out + "
              << kLinePause.count() << " ms, and " << kCallMargin.count() << " ms margin\n"
              << std::endl;

    const auto start = Clock::now();
    if (KX_Connect() != 1) {
        std::cerr << "kestlink_soak: the library did not connect to the virtual reader\n";
        return 1;
    }
    reader_->clearRequests();

    Resources before{};
    // Progress is shown every tenth of the run: 10000 calls print a line every 1000. The value is
    // at least 1, so the modulo below never divides by zero.
    const std::size_t every = std::max<std::size_t>(1, options_.calls / 10);
    // A reader that could not be reached again after a hang-up stops the loop early; the report is
    // still printed.
    for (std::size_t i = 0; i < options_.calls && !lost_; ++i) {
        Step step;
        if (i < swept) {
            step = model_.makeStep(sweep_[i].first, sweep_[i].second, rng_);
            ++tally_.sweepCalls;
        } else {
            const Command command = pickCommand(rng_);
            step = model_.makeStep(command, pickFault(command, rng_), rng_);
        }
        step.rules = faultRules(step.fault, info(step.command), rng_);
        oneCall(i, step);
        // The baseline is taken right after the last swept call. When the run is no longer than
        // the sweep, this is the last call, so the two measurements are taken back to back.
        if (i + 1 == swept) {
            // The first progress line allocates what printing keeps for good:
            // before the baseline, not counted as growth.
            progress(i + 1, start);
            before = quietPoint();
        } else if ((i + 1) % every == 0) {
            progress(i + 1, start);
        }
    }
    if (lost_)
        std::cerr << "kestlink_soak: the reader was not reached again after a hang-up; stopped\n";
    const Resources after = quietPoint();
    const double seconds = millis(Clock::now() - start) / 1000.0;

    const bool clean = printReport(std::cout, tally_, before, after, seconds);
    std::cout << "seed " << options_.seed << std::endl;
    // The exit status is 0 only for a clean report on a run that never lost the reader.
    return clean && !lost_ ? 0 : 1;
}

} // namespace soak
