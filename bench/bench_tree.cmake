if(TARGET inv_tree AND TARGET rt_ui_headless)
  add_executable(bench_tree ${CMAKE_CURRENT_LIST_DIR}/bench_tree.cpp)
  target_link_libraries(bench_tree PRIVATE inv_tree rt_ui_headless)
endif()
