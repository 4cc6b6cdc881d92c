# bench_soak [SWITCHES [FILE...]]: descriptors, threads and resident memory before and after
# thousands of track switches over MP3, WAV and MIDI files through the test rig's server.
if(TARGET md_engine AND TARGET md_platform_media AND TARGET md_testsupport)
  add_executable(bench_soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
  target_link_libraries(bench_soak PRIVATE md_engine md_testsupport)
  target_compile_definitions(bench_soak PRIVATE MELODECK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
endif()
