# MP3 stream decoder: Open plus decoding to the end of the stream.
melodeck_add_fuzzer(fuzz_decoder ${CMAKE_CURRENT_LIST_DIR}/fuzz_decoder.cpp md_engine)
