if(TARGET rt_files_server)
  add_executable(bench_seats ${CMAKE_CURRENT_LIST_DIR}/bench_seats.cpp)
  target_link_libraries(bench_seats PRIVATE rt_files_server)
endif()
