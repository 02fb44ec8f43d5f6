if(TARGET rt_files)
  add_executable(bench_keyed_files ${CMAKE_CURRENT_LIST_DIR}/bench_keyed_files.cpp)
  target_link_libraries(bench_keyed_files PRIVATE rt_files SQLite::SQLite3 benchmark::benchmark)
endif()
