# bench_playback: delay to the first sound, feeder-thread CPU and peak memory of MP3 playback
# into the private null-sink rig. Run: build/bench/bench_playback [SECONDS] [FILE]
if(TARGET md_engine AND TARGET md_testsupport)
  add_executable(bench_playback ${CMAKE_CURRENT_LIST_DIR}/playback.cpp)
  target_link_libraries(bench_playback PRIVATE md_engine md_testsupport)
endif()
