// SPDX-License-Identifier: MIT
// Virtual readers on pseudo-terminals in a port folder of their own, which
// KESTLINK_PORT_DIR names for as long as they live: the library in this
// process, and every program the test starts meanwhile, finds them there as
// it would find real readers. Every test that talks to virtual readers
// through the port folder starts them here.
#pragma once

#include <cstddef>
#include <vector>

#include "kestsim/record.h"
#include "kestsim/simulator.h"
#include "kestsim/virtual_reader.h"
#include "kestsim/wire_pace.h"

namespace kestrix::testing {

// The baud of a reader whose replies go out at once, for the tests whose
// subject is not the wire's pace.
inline constexpr unsigned kNoWirePace = 0;

class VirtualReaders : public kestsim::Simulator {
public:
    VirtualReaders();
    ~VirtualReaders();

    // A reader on COM<com> holding the records, its replies paced as at the
    // baud given.
    kestsim::VirtualReader &addReaderHolding(int com, std::vector<kestsim::Record> records,
                                             unsigned baud = kestsim::WirePace::kDefaultBaud);
    // The same with the first `records` of the sample records.
    kestsim::VirtualReader &addSampleReader(int com, std::size_t records,
                                            unsigned baud = kestsim::WirePace::kDefaultBaud);
};

} // namespace kestrix::testing
