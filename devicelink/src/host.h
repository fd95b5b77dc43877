// SPDX-License-Identifier: MIT
// The library's own C++ terms for ports, the search and the pace, which the
// white-box tests and the benchmarks (kestlink_internals) use too. Nothing
// here is exported from libkestlink.so or the DLLs; every program, the
// command-line tool among them, uses kestlink.h alone.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestlink {

// Why a port could not be opened.
enum class OpenFailure {
    None,
    NotFound,         // no such port
    PermissionDenied, // on Linux usually: not in the dialout group
    Busy,             // held by another program
    NotATerminal,     // the name exists but is no serial port
    Other,
};

// Why a port could not be used, as an operator can act on it (English).
const char *describe(OpenFailure failure);

// Which program holds a port that is busy, where the system can tell.
struct PortHolder {
    int pid = 0;
    std::string program; // its command name
};

enum class PortKind {
    Com,     // COM3 to COM9
    UsbById, // a USB serial adapter by the stable link udev makes for it
    UsbNode, // a USB serial adapter by its device node (no link for it)
    Listed,  // a further COM port the system lists (Windows)
};

struct PortCandidate {
    std::string name;     // as the operator reads it: "COM3", a by-id name, "/dev/ttyUSB0"
    std::string openName; // what the search opens
    PortKind kind = PortKind::Com;
};

// The ports a search tries, in its order: COM3 to COM9, then the USB serial
// adapters present, each device once. With KESTLINK_PORT_DIR set (POSIX),
// COM3 to COM9 of that folder only.
std::vector<PortCandidate> readerPortCandidates();

// How trying one port ended, in the terms the operator is told.
enum class PortOutcome { Answered, NotFound, NoPermission, Busy, NotAPort, NoAnswer, WrongAnswer, Failed };

// What trying one port gave.
struct PortTry {
    std::string name; // as the operator reads it
    PortKind kind = PortKind::Com;
    std::string path; // the device the name leads to
    bool opened = false;
    OpenFailure failure = OpenFailure::None; // why it did not open
    bool answered = false;                   // the reader answered the handshake
    bool replied = false;                    // something came back, answered or not
    std::optional<PortHolder> holder;        // who holds it, when busy and known

    PortOutcome outcome() const;
};

// How a transaction's read ends: on the whole reply where the command's rule
// allows (as the library does), or only when the line falls silent (as the
// reader's driver alone would), for the benchmark's comparison.
enum class ReadEnd { WholeReply, TimeoutsOnly };

// How a connection paces its transactions (docs/design.md): the learned
// pace; the fixed one, where every command sleeps its fixed wait before its
// one read and nothing is asked twice; or the prompt one, reply-driven like
// the learned pace but with no pause and no second attempt, which is the
// learned pace with the learning taken out. KESTLINK_PACE ("fixed",
// "prompt"), read at each connect, chooses for any program; a test or a
// benchmark may choose with Link::setPaceMode instead.
enum class PaceMode {
    Learned,
    Fixed,
    Prompt,
};

// The exchanges the benchmarks measure, as the library makes them: the
// reader's fixed wait and the bytes each way of a healthy exchange.
enum class Exchange { Handshake, ReadRecord, LoadCompare };
struct ExchangeSize {
    std::chrono::milliseconds wait;
    std::size_t requestBytes = 0;
    std::size_t replyBytes = 0;
};
ExchangeSize exchangeOf(Exchange exchange);

} // namespace kestlink
