if(TARGET mvek_ddf AND TARGET rt_files)
  add_executable(bench_ddf ${CMAKE_CURRENT_LIST_DIR}/bench_ddf.cpp)
  target_link_libraries(bench_ddf PRIVATE mvek_ddf SQLite::SQLite3)
endif()
