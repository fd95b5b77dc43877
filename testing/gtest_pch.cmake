# SPDX-License-Identifier: MIT
# GoogleTest's header, compiled once per build and taken by every test
# program that is built with the build's own flags: parsing it was a good
# part of each test file's compile time. kestrix_use_gtest_pch(TARGET...).
add_library(kestrix_gtest_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/gtest_pch.cpp)
target_link_libraries(kestrix_gtest_pch PRIVATE GTest::gtest)
target_precompile_headers(kestrix_gtest_pch PRIVATE <gtest/gtest.h>)

function(kestrix_use_gtest_pch)
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM kestrix_gtest_pch)
  endforeach()
endfunction()
