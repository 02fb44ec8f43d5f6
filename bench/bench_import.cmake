if(TARGET mvek_import AND TARGET rt_files)
  add_executable(bench_import ${CMAKE_CURRENT_LIST_DIR}/bench_import.cpp)
  target_link_libraries(bench_import PRIVATE mvek_import SQLite::SQLite3)
endif()
