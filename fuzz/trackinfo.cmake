melodeck_add_fuzzer(fuzz_trackinfo ${CMAKE_CURRENT_LIST_DIR}/fuzz_trackinfo.cpp md_trackinfo)
