// SPDX-License-Identifier: MIT
#include "self_child.h"

#include <chrono>
#include <system_error>

#include "kestrix_testing/child_process.h"

namespace kestbench {

std::optional<std::string> runSelf(const std::vector<std::string> &arguments)
{
    std::vector<std::string> argv{"/proc/self/exe"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    kestrix::testing::ChildSetup setup;
    setup.errorsToParent = true; // what the child says of a failure reaches the one who runs the benchmark
    try {
        kestrix::testing::ChildProcess child(argv, setup);
        // A measurement takes as long as it takes: no time limit that could
        // cut a slow machine's run short.
        if (child.wait(std::chrono::hours(24)) != 0)
            return std::nullopt;
        return child.output();
    } catch (const std::system_error &) {
        return std::nullopt; // it could not be started
    }
}

} // namespace kestbench
