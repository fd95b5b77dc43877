// SPDX-License-Identifier: MIT
#include "tool_process.h"

namespace kestrix::testing {

namespace {
// The tool's path becomes argv[0], and the test's arguments follow unchanged.
std::vector<std::string> withTool(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{KESTLINK_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}
} // namespace

Tool::Tool(const std::vector<std::string> &args, const ToolSetup &setup) : ChildProcess(withTool(args), setup) {}

// The exit status is taken first, then the output and errors the child wrote.
ToolResult runTool(const std::vector<std::string> &args, const ToolSetup &setup)
{
    Tool tool(args, setup);
    ToolResult result;
    result.status = tool.wait();
    result.out = tool.output();
    result.err = tool.errors();
    return result;
}

} // namespace kestrix::testing
