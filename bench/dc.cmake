# Drawing context: the per-paint costs of the skin controls and the spectrum view.
if(TARGET md_platform_ui AND benchmark_FOUND)
  add_executable(bench_dc ${CMAKE_CURRENT_LIST_DIR}/DcBench.cpp)
  target_link_libraries(bench_dc PRIVATE md_platform_ui benchmark::benchmark)
endif()
