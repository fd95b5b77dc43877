// SPDX-License-Identifier: MIT
// kestlink ports: every port the search tries (COM3 to COM9, then the USB
// serial adapters), or the port --port names: its kind, where its name
// leads, and what it answered.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cli_commands.h"
#include "exit_status.h"
#include "kestlink.h"
#include "connect_report_text.h"
#include "port_report.h"

namespace kestlink_cli {

namespace {

// Where the links of a name end, when that is elsewhere.
std::string linkTarget(const std::string &path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return {};
    const auto target = std::filesystem::canonical(path, error);
    return error ? std::string("(a broken link)") : target.string();
}

const char *kindText(int32_t kind)
{
    switch (kind) {
    case KX_PORT_COM: return "COM port";
    case KX_PORT_USB: return "USB adapter";
    case KX_PORT_USB_NODE: return "USB adapter (device node)";
    case KX_PORT_LISTED: return "listed COM port";
    }
    return "port";
}

std::string busyText(const KX_PortReport &port)
{
    if (port.outcome != KX_PORT_BUSY || port.holderPid <= 0)
        return failureText(port);
    return "held by " + kestrix::fieldText(port.holder) + " (PID " + std::to_string(port.holderPid) + ")";
}

} // namespace

int runPorts(const CommonOptions &common)
{
    std::vector<std::string> names;
    std::vector<int32_t> kinds;
    if (common.port) {
        names.push_back(*common.port);
        kinds.push_back(KX_PORT_COM);
    } else {
        for (const auto &port : searchedPorts()) {
            names.push_back(nameOf(port));
            kinds.push_back(port.kind);
        }
    }
    bool found = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        KX_ConnectPort(names[i].c_str());
        const auto report = connectReport();
        KX_Close();
        if (report.empty())
            continue;
        const KX_PortReport &tried = report.front().port;
        const std::string &path = report.front().path;
        const std::string kind = common.port ? "named with --port" : kindText(kinds[i]);
        std::string line = names[i] + "\t" + kind + "\t" + path;
        if (const std::string target = linkTarget(path); !target.empty())
            line += " -> " + target;
        line += "\t";
        if (tried.outcome == KX_PORT_ANSWERED) {
            // The search connects to the first that answers.
            line += found ? "the reader answers" : "the reader answers (used)";
            found = true;
        } else if (tried.outcome == KX_PORT_WRONG_ANSWER) {
            line += "a wrong answer to the handshake";
        } else if (tried.outcome == KX_PORT_NO_ANSWER) {
            line += "no answer to the handshake";
        } else {
            line += busyText(tried);
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    return found ? kSuccess : kReaderFailed;
}

} // namespace kestlink_cli
