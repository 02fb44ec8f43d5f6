# cmake --install: the programs and dump tools in PREFIX/bin; what each
# program ships (help page, pictures) in PREFIX/share/PROGRAM, where
# rt::shippedFile finds it; a desktop entry and icon each for the menu.
# The test installs into a fresh prefix and starts the programs from there.
set(mvek_tools qzldump btrdump)
install(TARGETS mvek invoice ${mvek_tools} RUNTIME DESTINATION bin)
install(FILES generator/shell/help/mvek.html DESTINATION share/mvek)
install(FILES invoice/shell/help/invoice.html DESTINATION share/invoice)
install(DIRECTORY samples/pictures DESTINATION share/invoice)
foreach(program mvek invoice)
  set(dir generator/shell/desktop)
  if(program STREQUAL "invoice")
    set(dir invoice/shell/desktop)
  endif()
  install(FILES ${dir}/${program}.desktop DESTINATION share/applications)
  install(FILES ${dir}/${program}.svg DESTINATION share/icons/hicolor/scalable/apps)
endforeach()

add_test(NAME install_test
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-test
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/install_test.cmake)
set_tests_properties(install_test PROPERTIES TIMEOUT 120)
