// SPDX-License-Identifier: MIT
#include "session.h"

#include <cstdio>

#include "connect_report.h"
#include "kestlink.h"
#include "messages.h"
#include "port_report.h"

namespace kestlink_cli {

// Prints "kestlink: where: text"; when `where` is empty the ": " separator is dropped too, so the
// line reads "kestlink: text".
void sayError(const std::string &where, const std::string &text)
{
    std::fprintf(stderr, "kestlink: %s%s%s\n", where.c_str(), where.empty() ? "" : ": ", text.c_str());
}

// When the text holds no newline, find returns npos and substr with that count keeps the whole
// text.
std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

void sayNote(const CommonOptions &options, const std::string &text)
{
    if (!options.quiet)
        std::fprintf(stderr, "%s\n", text.c_str());
}

// With --port only that one port is tried; otherwise the library's port search runs. Either way
// the connect report is read afterwards to name the port in the Session or in the error.
std::optional<Session> connectReader(const CommonOptions &options)
{
    if (options.port) {
        const auto &name = *options.port;
        // The report is fetched whether or not the port answered, because both the success and the
        // failure message need its path.
        const bool answered = KX_ConnectPort(name.c_str()) == 1;
        const auto report = connectReport();
        const std::string where = describePort(name, report.empty() ? std::string() : report.front().path);
        if (answered)
            return Session{where};
        const int outcome = report.empty() ? KX_PORT_FAILED : report.front().port.outcome;
        // A port that opened but gave no answer, or the wrong answer, is reported as a failed
        // handshake; any other outcome is reported as a failure to open the port.
        if (outcome == KX_PORT_NO_ANSWER || outcome == KX_PORT_WRONG_ANSWER)
            sayError(where, "the reader did not answer the handshake");
        else
            sayError(where, "cannot open the port: " + failureText(report.front().port));
        return std::nullopt;
    }
    // Every line of the search failure is built first and then written with one fputs: the failure
    // text, then one indented reason per port tried.
    if (KX_Connect() != 1) {
        // The operator's lines, as the dialog shows them.
        std::string lines = std::string("kestlink: ") + kestrix::text::kConnectFailed + "\n";
        for (const auto &port : kestrix::lastConnectReport())
            lines += "  " + kestrix::portReasonLine(port) + "\n";
        std::fputs(lines.c_str(), stderr);
        std::fprintf(stderr, "kestlink: `kestlink ports` shows where each port leads\n");
        return std::nullopt;
    }
    // The search leaves the connection on the port that answered, the last it tried.
    const auto report = connectReport();
    // An empty report after a successful search gives a Session whose `where` is empty.
    if (report.empty())
        return Session{};
    return Session{describePort(nameOf(report.back().port), report.back().path)};
}

} // namespace kestlink_cli
