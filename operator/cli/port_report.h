// SPDX-License-Identifier: MIT
// The library's report of the ports it tried, in the tool's English.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kestlink.h"

namespace kestlink_cli {

// One port the library tried or would try, with the device it leads to.
struct ReportedPort {
    KX_PortReport port{};
    std::string path;
};

// The ports the last connect tried, in order.
std::vector<ReportedPort> connectReport();

// The ports the search tries, in order, none opened.
std::vector<KX_PortReport> searchedPorts();

std::string nameOf(const KX_PortReport &port);

// Why a port could not be used, as an operator can act on it: "no such
// port", "held by another program"...
std::string failureText(const KX_PortReport &port);

// "COM3 (/dev/ttyUSB0)", or the name alone where it is the path.
std::string describePort(const std::string &name, const std::string &path);

} // namespace kestlink_cli
