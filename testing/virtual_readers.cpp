// SPDX-License-Identifier: MIT
#include "kestrix_testing/virtual_readers.h"

#include <cstdlib>
#include <utility>

#include "kestsim/sample_records.h"

namespace kestrix::testing {

// Points KESTLINK_PORT_DIR at this simulator's port directory, replacing any earlier value; the
// destructor removes the variable outright rather than restoring an earlier one.
VirtualReaders::VirtualReaders() { ::setenv("KESTLINK_PORT_DIR", portDirectory().c_str(), 1); }

VirtualReaders::~VirtualReaders() { ::unsetenv("KESTLINK_PORT_DIR"); }

kestsim::VirtualReader &VirtualReaders::addReaderHolding(int com, std::vector<kestsim::Record> records, unsigned baud)
{
    kestsim::ReaderOptions options;
    // records is taken by value and moved on into the reader options.
    options.records = std::move(records);
    options.baud = baud;
    return kestsim::Simulator::addReader(com, std::move(options));
}

kestsim::VirtualReader &VirtualReaders::addSampleReader(int com, std::size_t records, unsigned baud)
{
    // sampleRecords makes the given number of records for the reader to hold.
    return addReaderHolding(com, kestsim::sampleRecords(records), baud);
}

} // namespace kestrix::testing
