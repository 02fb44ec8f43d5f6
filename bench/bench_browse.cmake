if(TARGET rt_app AND TARGET rt_ui_headless)
  add_executable(bench_browse ${CMAKE_CURRENT_LIST_DIR}/bench_browse.cpp)
  target_link_libraries(bench_browse PRIVATE rt_app rt_ui_headless SQLite::SQLite3)
endif()
