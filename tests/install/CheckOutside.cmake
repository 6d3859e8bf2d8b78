# The engine as a library other programs use:
#   cmake -DBUILD=<build tree> -DSOURCE=<source tree> -DWORK=<scratch folder> -DCXX=<the tree's compiler>
#         [-DLAUNCHER=ccache] [-DSANITIZE="-fsanitize=..."] -P this
# Installs into WORK/prefix; nothing installed that is read as text names the source or the build
# tree, and every header an installed header includes is installed too. Then examples/outside,
# with the first window of docs/USING.md beside it, is configured and built against the prefix once
# through the CMake package and once through pkg-config, and both programs run headless.
include(${CMAKE_CURRENT_LIST_DIR}/FreshInstall.cmake)
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
fresh_install("${BUILD}" "${prefix}")

foreach(f include/velvora/engine/form/Velvora.h include/velvora/platform/vcl/Application.h
          include/velvora/imaging/LMImage.h include/velvora/platform/backends/headless/HeadlessBackend.h
          lib/libvelvora_engine_form.a lib/libvelvora_imaging.a lib/cmake/Velvora/VelvoraConfig.cmake
          lib/cmake/Velvora/VelvoraConfigVersion.cmake lib/pkgconfig/velvora.pc
          share/velvora/skins/linen/skin.ini share/velvora/skins/graphite.skn bin/velvora-skin)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# The backends' implementations stay private.
file(GLOB_RECURSE private RELATIVE "${prefix}/include/velvora" "${prefix}/include/velvora/platform/backends/x11/*"
     "${prefix}/include/velvora/platform/backends/default/*" "${prefix}/include/velvora/*.cpp")
if(private)
  message(FATAL_ERROR "private files installed: ${private}")
endif()

file(GLOB_RECURSE headers RELATIVE "${prefix}/include/velvora" "${prefix}/include/velvora/*.h")
foreach(h ${headers})
  file(STRINGS "${prefix}/include/velvora/${h}" includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT EXISTS "${prefix}/include/velvora/${included}")
      message(FATAL_ERROR "${h} includes ${included}, which is not installed")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE texts "${prefix}/lib/cmake/*" "${prefix}/lib/pkgconfig/*" "${prefix}/include/*")
foreach(f ${texts})
  file(READ "${f}" content)
  foreach(tree "${SOURCE}" "${BUILD}")
    string(FIND "${content}" "${tree}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${f} names ${tree}")
    endif()
  endforeach()
endforeach()

# The outside program and the guide's first window (its first C++ block).
file(COPY "${SOURCE}/examples/outside/" DESTINATION "${WORK}/outside")
file(READ "${SOURCE}/docs/USING.md" guide)
string(FIND "${guide}" "```cpp\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "docs/USING.md has no C++ example")
endif()
math(EXPR start "${start} + 7")
string(SUBSTRING "${guide}" ${start} -1 guide)
string(FIND "${guide}" "```" end)
string(SUBSTRING "${guide}" 0 ${end} first)
file(WRITE "${WORK}/outside/first.cpp" "${first}")

# The tree's compiler; a sanitizer build's libraries need the sanitizers' run-time too.
set(options "-DCMAKE_CXX_COMPILER=${CXX}")
if(LAUNCHER)
  list(APPEND options "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}")
endif()
if(SANITIZE)
  list(APPEND options "-DCMAKE_CXX_FLAGS=${SANITIZE}" "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZE}")
endif()
quiet_leak_options(lsan)
file(MAKE_DIRECTORY "${WORK}/tmp")
foreach(way package pkg-config)
  set(build "${WORK}/build-${way}")
  if(way STREQUAL "package")
    set(env "PKG_CONFIG_PATH=")
    set(find "-DCMAKE_PREFIX_PATH=${prefix}")
  else()
    set(env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig")
    set(find "-DUSE_PKG_CONFIG=ON")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "${env}" ${CMAKE_COMMAND} -S "${WORK}/outside" -B "${build}"
                          -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${find} ${options}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring the outside program (${way}) failed:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}" -j2
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the outside program (${way}) failed:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY VELVORA_PLATFORM=headless "LSAN_OPTIONS=${lsan}" "TMPDIR=${WORK}/tmp"
                          "${build}/outside" "${prefix}/share/velvora/skins" "${WORK}/outside-${way}.png"
                  WORKING_DIRECTORY "${WORK}/tmp"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "outside (${way}): exit ${rc}\n${out}\n${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY VELVORA_PLATFORM=headless "LSAN_OPTIONS=${lsan}" "TMPDIR=${WORK}/tmp"
                          "${build}/first" "${prefix}/share/velvora/skins/linen/skin.ini"
                  WORKING_DIRECTORY "${WORK}/tmp"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "the guide's first window (${way}): exit ${rc}\n${out}\n${err}")
  endif()
endforeach()
