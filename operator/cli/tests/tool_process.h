// SPDX-License-Identifier: MIT
// kestlink run as a real process by the tests: ChildProcess with the tool's
// path put first.
#pragma once

#include <string>
#include <vector>

#include "kestrix_testing/child_process.h"

namespace kestrix::testing {

using ToolSetup = ChildSetup;

class Tool : public ChildProcess {
public:
    explicit Tool(const std::vector<std::string> &args, const ToolSetup &setup = {});
};

// A run to its end: status, output and errors.
struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};
ToolResult runTool(const std::vector<std::string> &args, const ToolSetup &setup = {});

} // namespace kestrix::testing
