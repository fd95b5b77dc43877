// SPDX-License-Identifier: MIT
// The ports the library's last search tried, for the text that says why a
// connect failed (connect_report_text.h).
#pragma once

#include <vector>

#include "connect_report_text.h"
#include "kestlink.h"

namespace kestrix {

// A table of ports the library fills (KX_GetConnectReport, KX_ListPorts),
// asked twice: the count first, then the entries. Another search in between
// may change the count; what comes back then is cut to fit.
template <typename Fetch> std::vector<KX_PortReport> portTable(Fetch fetch)
{
    std::vector<KX_PortReport> ports(static_cast<std::size_t>(fetch(nullptr, 0)));
    const int32_t count = fetch(ports.data(), static_cast<int32_t>(ports.size()));
    if (count >= 0 && static_cast<std::size_t>(count) < ports.size())
        ports.resize(static_cast<std::size_t>(count));
    return ports;
}

// The ports the library's last search tried (KX_GetConnectReport).
inline std::vector<KX_PortReport> lastConnectReport() { return portTable(KX_GetConnectReport); }

} // namespace kestrix
