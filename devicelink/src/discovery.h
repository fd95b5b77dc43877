// SPDX-License-Identifier: MIT
// Finding the reader: the ports COM3 to COM9, then the USB serial adapters,
// are tried in turn with the handshake, and the first that answers stays open.
#pragma once

#include "serial_channel.h"

namespace kestlink {

constexpr int kFirstReaderPort = 3;
constexpr int kLastReaderPort = 9;

// The line every port is set to when it opens: 115200 baud, 8 data bits,
// 1 stop bit, no parity checking, raw; reads end 20 ms after the last byte or
// 10 ms + 2 ms per requested byte after they begin.
void applyReaderLine(SerialChannel &port);

// Link::connectToReader and Link::connectToPort: link.h.

} // namespace kestlink
