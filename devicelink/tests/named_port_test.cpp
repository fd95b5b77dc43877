// SPDX-License-Identifier: MIT
// The ports as a caller names them: the list the search tries, one port
// connected by its name, and the device each name leads to.
#include <cstring>
#include <string>
#include <vector>

#include "reader_fixture.h"

namespace {

// Asks for the count with a null table first, then fills a table of exactly that size; the second
// call must return the same count.
std::vector<KX_PortReport> listedPorts()
{
    std::vector<KX_PortReport> ports(static_cast<std::size_t>(KX_ListPorts(nullptr, 0)));
    EXPECT_EQ(KX_ListPorts(ports.data(), static_cast<int32_t>(ports.size())), static_cast<int32_t>(ports.size()));
    return ports;
}

// Reads the connect report into a one-entry table and expects exactly one port in it.
KX_PortReport onlyReportedPort()
{
    KX_PortReport port{};
    EXPECT_EQ(KX_GetConnectReport(&port, 1), 1) << "the report holds the named port alone";
    return port;
}

} // namespace

TEST_F(ReaderTest, ListedPortsAreTheSearchsOrderNoneOpened)
{
    auto &reader = addReader(5);
    const auto ports = listedPorts();
    // With readers on a port folder, the list is COM3 to COM9 in order, each marked not tried.
    ASSERT_EQ(ports.size(), 7u) << "a port folder: COM3 to COM9 alone";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_STREQ(ports[i].name, ("COM" + std::to_string(i + 3)).c_str());
        EXPECT_EQ(ports[i].kind, KX_PORT_COM);
        EXPECT_EQ(ports[i].outcome, KX_PORT_NOT_TRIED);
    }
    // Listing sends no request to any reader and leaves the link closed.
    EXPECT_EQ(reader.requestCount(), 0u) << "listing opens nothing";
    EXPECT_EQ(KX_GetLinkState(), KX_LINK_CLOSED);
    KX_PortReport one{};
    // A table of one still gets the full count back, with only its first entry filled.
    EXPECT_EQ(KX_ListPorts(&one, 1), 7) << "a short table is filled as far as it goes";
    EXPECT_STREQ(one.name, "COM3");
}

TEST_F(ReaderTest, ANamedPortIsConnectedAloneAndLeadsToItsDevice)
{
    auto &elsewhere = addReader(3);
    auto &reader = addReader(6);
    // Connecting by name tries that port alone, so the reader on COM3 receives nothing.
    ASSERT_EQ(KX_ConnectPort("COM6"), 1);
    EXPECT_EQ(KX_GetLinkState(), KX_LINK_OPEN);
    EXPECT_EQ(elsewhere.requestCount(), 0u) << "only the named port is tried";
    const KX_PortReport port = onlyReportedPort();
    EXPECT_STREQ(port.name, "COM6");
    EXPECT_EQ(port.kind, KX_PORT_COM);
    EXPECT_EQ(port.outcome, KX_PORT_ANSWERED);

    char path[KX_PORT_PATH_SIZE];
    ASSERT_EQ(KX_GetPortPath(0, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), sim.portDirectory() + "/COM6");
    char tooSmall[4] = "xyz";
    // A four-byte buffer cannot hold the path, so the call returns 0 and the buffer keeps "xyz".
    EXPECT_EQ(KX_GetPortPath(0, tooSmall, sizeof tooSmall), 0);
    EXPECT_STREQ(tooSmall, "xyz") << "nothing written when it does not fit";
    // The report holds one port, so index 1 and index -1 both fall outside it.
    EXPECT_EQ(KX_GetPortPath(1, path, sizeof path), 0) << "no second port in the report";
    EXPECT_EQ(KX_GetPortPath(-1, path, sizeof path), 0);

    reader.clearRequests();
    std::uint16_t count = 0;
    EXPECT_EQ(KX_QueryNumber(&count), 1);
    EXPECT_EQ(count, 300);
    // The query reaches the COM6 reader as its only request after the clear.
    EXPECT_EQ(codesOf(reader), std::vector<std::uint8_t>{0x04}) << "the connection is on the named port";
}

TEST_F(ReaderTest, ANamedPortThatFailsLeavesNoConnection)
{
    addReader(3);
    ASSERT_EQ(KX_Connect(), 1);
    // The open connection on COM3 is closed before COM4 is tried; COM4 has no reader, so the link
    // stays closed and the query after it fails.
    EXPECT_EQ(KX_ConnectPort("COM4"), 0) << "no such port";
    EXPECT_EQ(KX_GetLinkState(), KX_LINK_CLOSED) << "the open connection was closed first";
    EXPECT_EQ(onlyReportedPort().outcome, KX_PORT_NOT_FOUND);
    std::uint16_t count = 0;
    EXPECT_EQ(KX_QueryNumber(&count), 0);

    EXPECT_EQ(KX_ConnectPort(nullptr), 0);
    char path[KX_PORT_PATH_SIZE];
    EXPECT_EQ(KX_GetPortPath(0, nullptr, 10), 0);
    // The failed connect's report keeps its single port, so index 0 still yields a path.
    EXPECT_EQ(KX_GetPortPath(0, path, sizeof path), 1) << "the report of the last connect stays";

    EXPECT_EQ(KX_ConnectPort("COM3"), 1) << "and the next connect by name finds the reader";
}
