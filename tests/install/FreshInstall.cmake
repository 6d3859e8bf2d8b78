# What the install tests share.

# fresh_install(BUILD PREFIX): installs the build tree into PREFIX, emptied first.
function(fresh_install build prefix)
  file(REMOVE_RECURSE "${prefix}")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${build}" --prefix "${prefix}"
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install failed: ${rc}")
  endif()
endfunction()

# quiet_leak_options(VAR): LSAN_OPTIONS for an installed program run under a sanitizer build,
# where the leak checker would otherwise list its built-in suppressions on stderr.
function(quiet_leak_options var)
  set(lsan "print_suppressions=0")
  if(DEFINED ENV{LSAN_OPTIONS} AND NOT "$ENV{LSAN_OPTIONS}" STREQUAL "")
    set(lsan "$ENV{LSAN_OPTIONS}:print_suppressions=0")
  endif()
  set(${var} "${lsan}" PARENT_SCOPE)
endfunction()
