# The install as desktops see it: cmake -DBUILD=<build tree> -DPREFIX=<scratch prefix> -P this.
# The program and its skins under lib/tinydeck with a link in bin, a .desktop file that
# validates and names the window class, the icon in each size in the hicolor theme; the
# installed program starts (headless) and finds its skins beside itself.
include(${CMAKE_CURRENT_LIST_DIR}/FreshInstall.cmake)
fresh_install("${BUILD}" "${PREFIX}")

foreach(f lib/tinydeck/tinydeck lib/tinydeck/wavemill-cli lib/tinydeck/skins/default/skin.ini
          lib/tinydeck/fonts/aliases.conf share/applications/tinydeck.desktop)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# Each program: a link in bin, stripped, its debug information in .debug beside it and named by
# its debug link (section names are in the file's string table).
foreach(name tinydeck wavemill-cli)
  if(NOT IS_SYMLINK "${PREFIX}/bin/${name}")
    message(FATAL_ERROR "bin/${name} is no link")
  endif()
  file(REAL_PATH "${PREFIX}/bin/${name}" target)
  file(REAL_PATH "${PREFIX}/lib/tinydeck/${name}" program)
  if(NOT target STREQUAL program)
    message(FATAL_ERROR "bin/${name} points to ${target}")
  endif()
  file(STRINGS "${program}" sections REGEX "^\\.(debug_info|gnu_debuglink)$")
  list(FIND sections ".debug_info" debugInfo)
  list(FIND sections ".gnu_debuglink" debugLink)
  if(NOT debugInfo EQUAL -1 OR debugLink EQUAL -1)
    message(FATAL_ERROR "${name} is not stripped with a debug link: ${sections}")
  endif()
  file(STRINGS "${PREFIX}/lib/tinydeck/.debug/${name}.debug" kept REGEX "^\\.debug_info$")
  if(NOT kept)
    message(FATAL_ERROR "no debug information kept for ${name}")
  endif()
endforeach()

# Each icon is a PNG of its folder's size (width and height in the IHDR chunk).
foreach(size 16 32 48 64 128)
  set(icon "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/tinydeck.png")
  if(NOT EXISTS "${icon}")
    message(FATAL_ERROR "no ${size} px icon")
  endif()
  file(READ "${icon}" header OFFSET 16 LIMIT 8 HEX)
  math(EXPR hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex}" 2 -1 hex)
  string(LENGTH "${hex}" n)
  while(n LESS 8)
    string(PREPEND hex "0")
    string(LENGTH "${hex}" n)
  endwhile()
  string(TOLOWER "${hex}${hex}" expected)
  if(NOT header STREQUAL expected)
    message(FATAL_ERROR "icon ${size}: IHDR says ${header}")
  endif()
endforeach()

file(STRINGS "${PREFIX}/share/applications/tinydeck.desktop" wmclass REGEX "^StartupWMClass=")
if(NOT wmclass STREQUAL "StartupWMClass=TinyDeck")
  message(FATAL_ERROR "desktop file: ${wmclass}")
endif()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} "${PREFIX}/share/applications/tinydeck.desktop"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${out}")
  endif()
else()
  message(STATUS "desktop-file-validate not found: the .desktop file was not validated")
endif()

# Started through the link, headless: it loads its default skin from beside itself. In a
# sanitizer build the leak checker would list its built-in suppressions on stderr.
file(MAKE_DIRECTORY "${PREFIX}/tmp")
quiet_leak_options(lsan)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY VELVORA_PLATFORM=headless
                        "LSAN_OPTIONS=${lsan}" "TMPDIR=${PREFIX}/tmp" "${PREFIX}/bin/tinydeck"
                WORKING_DIRECTORY "${PREFIX}/tmp"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "installed tinydeck: exit ${rc}\n${out}\n${err}")
endif()

# The program starts without FFmpeg and PulseAudio (over a hundred libraries with what they
# need): the audio layer loads them at their first use.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PREFIX}/lib/tinydeck/tinydeck"
     RESOLVED_DEPENDENCIES_VAR deps UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(dep ${deps} ${unresolved})
  if(dep MATCHES "libav(format|codec|util)|libswresample|libpulse")
    message(FATAL_ERROR "tinydeck loads ${dep} at start")
  endif()
endforeach()
