// SPDX-License-Identifier: MIT
#include "soak_commands.h"

namespace soak {

namespace {

using namespace std::chrono_literals;

// Reply lengths: start, code, length byte, data, checksum, end. A status
// reply carries one byte of data; the count reply two.
// On the learned pace the commands a download repeats and the block reads
// are read from the request on; the others after their wait.
constexpr CommandInfo kCommands[kCommandCount] = {
    {Command::ReadRecord, "read-record", 0x01, 30ms, Rule::Data, 36, true},
    {Command::DeleteAll, "delete-all", 0x02, 200ms, Rule::Any, 6, false},
    {Command::QueryCount, "query-count", 0x04, 200ms, Rule::Count, 7, false},
    {Command::SetTime, "set-time", 0x05, 200ms, Rule::Status, 6, false},
    {Command::LoadCompare, "load-compare", 0x06, 200ms, Rule::Status, 6, true},
    {Command::DeleteCompare, "delete-compare", 0x07, 1000ms, Rule::Status, 6, false},
    {Command::ReadCompare, "read-compare", 0x08, 200ms, Rule::Data, 35, true},
    {Command::SetDomain, "set-domain", 0x09, 500ms, Rule::Status, 6, false},
    {Command::GetDomain, "get-domain", 0x0A, 200ms, Rule::Data, 28, true},
    {Command::SetKey, "set-key", 0x0B, 500ms, Rule::Status, 6, false},
    {Command::GetKey, "get-key", 0x0C, 200ms, Rule::Data, 20, true},
};

} // namespace

std::span<const CommandInfo> commands() { return kCommands; }

std::size_t indexOf(Command command) { return static_cast<std::size_t>(command); }

const CommandInfo &info(Command command) { return kCommands[indexOf(command)]; }

} // namespace soak
