# Playlist benchmarks: adding files to the rows model, and the memory of a large model.
if(benchmark_FOUND AND TARGET md_playlist)
  add_executable(bench_playlist ${CMAKE_CURRENT_LIST_DIR}/playlist_bench.cpp)
  target_link_libraries(bench_playlist PRIVATE md_playlist benchmark::benchmark)
endif()
