// SPDX-License-Identifier: MIT
// Nothing of its own: the target that compiles GoogleTest's header once for
// every test program of the build (testing/gtest_pch.cmake).
