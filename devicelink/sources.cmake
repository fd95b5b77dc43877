# SPDX-License-Identifier: MIT
# Kestlink's sources for the platform being built, with full paths: the
# library's build (devicelink/CMakeLists.txt) and the fuzz targets' (fuzz/,
# which compiles them with coverage) both include this one list.
set(KESTLINK_SOURCES
  src/protocol.cpp
  src/pace.cpp
  src/reply_locate.cpp
  src/line_settle.cpp
  src/trace.cpp
  src/link.cpp
  src/transaction.cpp
  src/discovery.cpp
  src/port_candidates.cpp
  src/exports.cpp
)
if(WIN32)
  list(APPEND KESTLINK_SOURCES src/serial_channel_win32.cpp src/usb_ports_win32.cpp)
else()
  list(APPEND KESTLINK_SOURCES src/serial_channel_posix.cpp src/read_deadline.cpp src/port_name.cpp
       src/usb_ports_posix.cpp)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND KESTLINK_SOURCES src/port_holder_linux.cpp)
  endif()
endif()
list(TRANSFORM KESTLINK_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
