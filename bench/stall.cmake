# stall_probe: the longest answer time of the player's media-control service while it is
# driven; used by bench/stall.sh.
find_package(Qt6 QUIET COMPONENTS DBus)
if(Qt6DBus_FOUND)
  add_executable(stall_probe ${CMAKE_CURRENT_LIST_DIR}/stall_probe.cpp)
  target_link_libraries(stall_probe PRIVATE Qt6::DBus)
endif()
