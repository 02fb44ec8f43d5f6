if(TARGET inv_reports AND TARGET rt_ui_headless)
  add_executable(bench_report ${CMAKE_CURRENT_LIST_DIR}/bench_report.cpp)
  target_link_libraries(bench_report PRIVATE inv_reports rt_ui_headless SQLite::SQLite3)
endif()
