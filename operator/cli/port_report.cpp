// SPDX-License-Identifier: MIT
#include "port_report.h"

#include <cstring>

#include "connect_report.h"

namespace kestlink_cli {

// Pairs each entry of lastConnectReport with the path KX_GetPortPath gives for the same position.
// The vector's size before the push is that entry's index. A path stays empty when the call does
// not return 1.
std::vector<ReportedPort> connectReport()
{
    std::vector<ReportedPort> report;
    for (const auto &port : kestrix::lastConnectReport()) {
        ReportedPort reported{port, {}};
        char path[KX_PORT_PATH_SIZE];
        if (KX_GetPortPath(static_cast<int32_t>(report.size()), path, sizeof path) == 1)
            reported.path = path;
        report.push_back(std::move(reported));
    }
    return report;
}

std::vector<KX_PortReport> searchedPorts() { return kestrix::portTable(KX_ListPorts); }

std::string nameOf(const KX_PortReport &port) { return kestrix::fieldText(port.name); }

std::string failureText(const KX_PortReport &port)
{
    switch (port.outcome) {
    case KX_PORT_NOT_FOUND: return "no such port";
    case KX_PORT_NO_PERMISSION:
        return "permission denied (on Linux, add your user to the 'dialout' group: "
               "sudo usermod -aG dialout $USER, then log in again)";
    case KX_PORT_BUSY: return "held by another program";
    case KX_PORT_NOT_A_PORT: return "not a terminal (not a serial port), left untouched";
    // Any other outcome falls here.
    default: return "could not be opened";
    }
}

std::string describePort(const std::string &name, const std::string &path)
{
    // Example: "COM3" with path "/dev/ttyUSB0" gives "COM3 (/dev/ttyUSB0)". An empty path, or one
    // equal to the name, gives the name alone.
    return path.empty() || path == name ? name : name + " (" + path + ")";
}

} // namespace kestlink_cli
