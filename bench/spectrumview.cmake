# Spectrum view benchmarks.
#   bench_spectrumview      Google Benchmark: one timer tick (bars drawn, buffer copied,
#                           bands fed), and the same with the paint that shows it
#   bench_spectrum_cpu      shows a view animating for 10 s and prints its CPU use
#   bench_spectrum_cpu_xvfb (custom target) runs it under Xvfb, animating and idle
add_executable(bench_spectrum_cpu ${CMAKE_CURRENT_LIST_DIR}/spectrum_cpu.cpp)
target_link_libraries(bench_spectrum_cpu PRIVATE md_spectrum_view)
add_custom_target(bench_spectrum_cpu_xvfb
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/spectrum_cpu.sh $<TARGET_FILE:bench_spectrum_cpu>
  DEPENDS bench_spectrum_cpu
  USES_TERMINAL)
if(benchmark_FOUND)
  add_executable(bench_spectrumview ${CMAKE_CURRENT_LIST_DIR}/bench_spectrumview.cpp)
  target_link_libraries(bench_spectrumview PRIVATE md_spectrum_view benchmark::benchmark benchmark::benchmark_main)
endif()
