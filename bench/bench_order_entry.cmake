if(TARGET inv_program)
  add_executable(bench_order_entry ${CMAKE_CURRENT_LIST_DIR}/bench_order_entry.cpp)
  target_link_libraries(bench_order_entry PRIVATE inv_program SQLite::SQLite3)
endif()
