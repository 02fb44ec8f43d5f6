# cmake -DBUILD=dir -DPREFIX=dir -DVERSION=x.y.z -P install_test.cmake
cmake_minimum_required(VERSION 3.25)
# Installs the build under a fresh prefix, checks what went there and runs
# the installed programs from it.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}): ${err}")
endif()

foreach(f bin/mvek bin/invoice bin/qzldump bin/btrdump
          share/mvek/mvek.html share/invoice/invoice.html share/invoice/pictures/hammer.gif
          share/applications/mvek.desktop share/applications/invoice.desktop
          share/icons/hicolor/scalable/apps/mvek.svg share/icons/hicolor/scalable/apps/invoice.svg)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# Each desktop entry starts its program by name and names its own icon.
foreach(program mvek invoice)
  file(STRINGS "${PREFIX}/share/applications/${program}.desktop" entry)
  foreach(line "Type=Application" "Exec=${program}" "Icon=${program}")
    if(NOT line IN_LIST entry)
      message(FATAL_ERROR "${program}.desktop lacks ${line}")
    endif()
  endforeach()
endforeach()

# Started from the prefix, away from the build tree.
foreach(program mvek invoice)
  execute_process(COMMAND "${PREFIX}/bin/${program}" --version WORKING_DIRECTORY "${PREFIX}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "${program} --version: exit ${rc}, printed '${out}' ${err}")
  endif()
endforeach()

# The installed program finds what it ships under the prefix: the demonstration
# data takes its product pictures from share/invoice/pictures.
set(data "${PREFIX}/data")
file(MAKE_DIRECTORY "${data}")
execute_process(COMMAND "${PREFIX}/bin/invoice" demo-data --dir "${data}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Products +[1-9][0-9]* \\(([1-9][0-9]*) with pictures\\)")
  message(FATAL_ERROR "invoice demo-data from the prefix: exit ${rc}, printed '${out}' ${err}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
