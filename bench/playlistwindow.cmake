# Playlist window benchmarks (offscreen platform):
#   bench_playlistwindow   adding a folder of 2,000 tagged MP3 files through the list box
#                          until the list has painted, and one full repaint of a
#                          100,000-row list scrolled to its middle
if(benchmark_FOUND AND TARGET md_playlist_ui)
  add_executable(bench_playlistwindow ${CMAKE_CURRENT_LIST_DIR}/playlistwindow_bench.cpp)
  target_link_libraries(bench_playlistwindow PRIVATE md_playlist_ui benchmark::benchmark)
endif()
