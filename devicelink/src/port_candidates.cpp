// SPDX-License-Identifier: MIT
#include "port_candidates.h"

#include <cstdlib>

#include "discovery.h"

namespace kestlink {

namespace {

bool portDirSet()
{
#if defined(_WIN32)
    // With no port folder on Windows, the USB adapters are always added to the search.
    return false;
#else
    const char *dir = std::getenv("KESTLINK_PORT_DIR");
    // An empty value counts as unset.
    return dir != nullptr && *dir != '\0';
#endif
}

} // namespace

PortKind portKindOfName(const std::string &name)
{
    // "COM5" gives Com and "COM12" gives Listed. "COMx" and a bare "COM" fall through to UsbById,
    // because they have no slash. "/dev/ttyUSB0" gives UsbNode.
    const std::string digits = name.rfind("COM", 0) == 0 ? name.substr(3) : std::string();
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
        const long number = std::strtol(digits.c_str(), nullptr, 10);
        return number >= kFirstReaderPort && number <= kLastReaderPort ? PortKind::Com : PortKind::Listed;
    }
    return name.find_first_of("/\\") == std::string::npos ? PortKind::UsbById : PortKind::UsbNode;
}

std::vector<PortCandidate> readerPortCandidates()
{
    std::vector<PortCandidate> ports;
    for (int n = kFirstReaderPort; n <= kLastReaderPort; ++n) {
        const std::string name = "COM" + std::to_string(n);
        ports.push_back({name, name, PortKind::Com});
    }
    // With a port folder set, only COM3 to COM9 are tried, so the search covers exactly the
    // folder's ports.
    if (!portDirSet())
        for (auto &adapter : usbAdapterPorts())
            ports.push_back(std::move(adapter));
    return ports;
}

} // namespace kestlink
