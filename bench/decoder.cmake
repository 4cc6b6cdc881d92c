# Decoder and analyser benchmarks.
#   bench_analyser          Google Benchmark: one Process plus GetBands(0, 42)
#   bench_decode FILE       decodes FILE through FillBuffer to the end of the stream
#   bench_decoder_speed     (custom target) a 10-minute 44.1 kHz 128 kbit/s file decoded by
#                           bench_decode, madplay and mpg123 in one hyperfine run
add_executable(bench_decode ${CMAKE_CURRENT_LIST_DIR}/bench_decode.cpp)
target_link_libraries(bench_decode PRIVATE md_engine)
if(benchmark_FOUND)
  add_executable(bench_analyser ${CMAKE_CURRENT_LIST_DIR}/bench_analyser.cpp)
  target_link_libraries(bench_analyser PRIVATE md_analyser benchmark::benchmark benchmark::benchmark_main)
endif()
add_custom_target(bench_decoder_speed
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/decoder_speed.sh $<TARGET_FILE:bench_decode> ${CMAKE_CURRENT_BINARY_DIR}
  DEPENDS bench_decode
  USES_TERMINAL)
#   bench_frame_index FILE...  the background frame index of each file: time to build, and a
#                           seek through it
add_executable(bench_frame_index ${CMAKE_CURRENT_LIST_DIR}/bench_frame_index.cpp)
target_link_libraries(bench_frame_index PRIVATE md_engine)
