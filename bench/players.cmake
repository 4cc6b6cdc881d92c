# start_time: the time from starting a program to its main window being mapped (X11); used
# by bench/players.sh, which measures Melodeck beside Audacious and Qmmp.
find_package(PkgConfig QUIET)
pkg_check_modules(XCB_BENCH QUIET IMPORTED_TARGET xcb)
if(XCB_BENCH_FOUND)
  add_executable(start_time ${CMAKE_CURRENT_LIST_DIR}/start_time.cpp)
  target_link_libraries(start_time PRIVATE PkgConfig::XCB_BENCH)
endif()
