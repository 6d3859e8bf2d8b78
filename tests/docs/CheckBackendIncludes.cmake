# A backend stands below the window core: nothing under platform/backends includes the core,
# the class library, the native controls or the engine (key and cursor codes come from
# platform/backends/KeyCodes.h). cmake -DROOT=<source tree> -P this.
file(GLOB_RECURSE files "${ROOT}/platform/backends/*.h" "${ROOT}/platform/backends/*.cpp")
set(found "")
foreach(f IN LISTS files)
  file(STRINGS "${f}" includes REGEX "^#include \"(platform/(win|vcl|controls)|engine|imaging|programs)/")
  foreach(line IN LISTS includes)
    file(RELATIVE_PATH name "${ROOT}" "${f}")
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "a backend includes a layer above it:${found}")
endif()
