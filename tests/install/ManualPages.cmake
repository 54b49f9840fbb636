# Installs the build to PREFIX and reads each program's manual page there as man would,
# with groff's warnings on: a page that is missing, not installed or badly formed fails.
# Each program is installed in bin/ beside its page.
# cmake -DBUILD=<build dir> -DPREFIX=<empty folder> -DMAN=<man> -DPROGRAMS=a,b -P ManualPages.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
foreach(program ${PROGRAMS})
  if(NOT EXISTS ${PREFIX}/bin/${program})
    message(FATAL_ERROR "no ${PREFIX}/bin/${program}")
  endif()
  if(NOT EXISTS ${PREFIX}/share/man/man1/${program}.1.gz)
    message(FATAL_ERROR "no ${PREFIX}/share/man/man1/${program}.1.gz")
  endif()
  # man -M finds the page by its name below the prefix; --warnings makes groff say what it
  # could not set.
  set(ENV{MANWIDTH} 80)
  set(ENV{LC_ALL} C.UTF-8)
  set(ENV{MANROFFSEQ} "")
  execute_process(COMMAND ${MAN} --warnings -M ${PREFIX}/share/man -P cat ${program}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
  if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man ${program}: exit ${rc}: ${warnings}")
  endif()
  if(NOT page MATCHES "NAME\n +${program} +- " OR NOT page MATCHES "--version")
    message(FATAL_ERROR "man ${program} printed no NAME line or no --version:\n${page}")
  endif()
endforeach()
message(STATUS "the programs ${PROGRAMS} and their manual pages installed, the pages rendered")
