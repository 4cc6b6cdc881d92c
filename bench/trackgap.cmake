# trackgap_measure: the silence at each join between tracks in a recording of the sink; used
# by bench/trackgap.sh.
add_executable(trackgap_measure ${CMAKE_CURRENT_LIST_DIR}/trackgap_measure.cpp)
