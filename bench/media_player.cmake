# bench_media_player FILE: delay to the first audible sample, CPU while playing and peak
# memory of the media-framework player (bench/media_player.sh runs it over the fixtures).
if(TARGET md_engine AND TARGET md_platform_media AND TARGET md_testsupport)
  add_executable(bench_media_player ${CMAKE_CURRENT_LIST_DIR}/media_player.cpp)
  target_link_libraries(bench_media_player PRIVATE md_engine md_testsupport)
endif()
