if(TARGET mvek_codegen)
  add_executable(bench_generate ${CMAKE_CURRENT_LIST_DIR}/bench_generate.cpp)
  target_link_libraries(bench_generate PRIVATE mvek_codegen)
endif()
