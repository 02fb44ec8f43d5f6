if(TARGET rt_files)
  add_executable(bench_btrieve ${CMAKE_CURRENT_LIST_DIR}/bench_btrieve.cpp)
  target_link_libraries(bench_btrieve PRIVATE rt_files)
endif()
