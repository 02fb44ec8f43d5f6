if(TARGET rt_files_server)
  add_executable(bench_server_files ${CMAKE_CURRENT_LIST_DIR}/bench_server_files.cpp)
  target_link_libraries(bench_server_files PRIVATE rt_files_server PkgConfig::LIBPQ)
endif()
