# bench_midi_start [FILE [GRAPHS]]: RenderFile's time for the first and later MIDI graphs of
# one process (the sound font is loaded once per process).
if(TARGET md_engine AND TARGET md_platform_media AND TARGET md_testsupport)
  add_executable(bench_midi_start ${CMAKE_CURRENT_LIST_DIR}/midi_start.cpp)
  target_link_libraries(bench_midi_start PRIVATE md_engine md_testsupport)
  target_compile_definitions(bench_midi_start PRIVATE MELODECK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
