melodeck_add_fuzzer(fuzz_m3u ${CMAKE_CURRENT_LIST_DIR}/fuzz_m3u.cpp md_playlist)
