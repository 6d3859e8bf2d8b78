# Helpers shared by every layer's CMakeLists.

# Our own code builds with every warning as an error.
function(velvora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# velvora_layer(NAME DIR [DEPS ...]): one static library per layer folder, made of every
# .cpp below the folder; headers are included as "folder/File.h" from the project root.
function(velvora_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A layer with nothing in it yet: it only passes its dependencies on (it becomes a static
    # library with its first source file).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                                $<INSTALL_INTERFACE:include/velvora>)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                           $<INSTALL_INTERFACE:include/velvora>)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  velvora_warnings(${name})
endfunction()

# velvora_tests(NAME DIR [LABELS label...] LIBS...): one GoogleTest binary from every .cpp of
# DIR; its tests carry the labels (default: unit). Tests whose name starts with "Peer" run an
# outside tool on what we wrote (or read what one wrote): they carry the label peer instead.
function(velvora_tests name dir)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  # Every test binary pins the deterministic font configuration (tests/support/PinnedFonts.cpp).
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/PinnedFonts.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VELVORA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    VELVORA_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output"
    VELVORA_TEST_FONTS_CONF="${PROJECT_SOURCE_DIR}/fonts/fonts.conf")
  velvora_warnings(${name})
  gtest_discover_tests(${name} TEST_FILTER "-*.Peer*" PROPERTIES LABELS "${ARG_LABELS}"
                       DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name} TEST_FILTER "*.Peer*" PROPERTIES LABELS peer DISCOVERY_TIMEOUT 60)
endfunction()

# velvora_program_fonts(TARGET [INSTALL_DIR]): the face aliases a program loads over the
# system's font configuration, in fonts/ beside its executable in the build tree and, with
# INSTALL_DIR, in the install.
function(velvora_program_fonts target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/fonts
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/fonts/aliases.conf
            $<TARGET_FILE_DIR:${target}>/fonts/aliases.conf
    VERBATIM)
  if(ARGC GREATER 1)
    install(FILES ${PROJECT_SOURCE_DIR}/fonts/aliases.conf DESTINATION ${ARGV1}/fonts)
  endif()
endfunction()

# velvora_install_program(TARGET DESTINATION): installs the program into DESTINATION with a
# link to it in bin. The installed program is stripped; its debug information is split off
# into DESTINATION/.debug/NAME.debug, where debuggers find it through the program's debug link.
# Both are made afresh from the build's program at every install.
function(velvora_install_program target destination)
  set(name $<TARGET_FILE_NAME:${target}>)
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}\")
    set(built \"$<TARGET_FILE:${target}>\")
    set(debug \"\${dir}/.debug/${name}.debug\")
    message(STATUS \"Installing (stripped): \${dir}/${name}\")
    file(MAKE_DIRECTORY \"\${dir}/.debug\")
    if(\"${CMAKE_OBJCOPY}\" STREQUAL \"\")
      message(STATUS \"no objcopy: ${name} keeps its debug information\")
      file(INSTALL \"\${built}\" DESTINATION \"\${dir}\" USE_SOURCE_PERMISSIONS)
    else()
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \${built} \${debug} RESULT_VARIABLE kept)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-debug --strip-unneeded --add-gnu-debuglink=\${debug}
                              \${built} \${dir}/${name} RESULT_VARIABLE stripped)
      if(NOT kept EQUAL 0 OR NOT stripped EQUAL 0)
        message(FATAL_ERROR \"splitting the debug information off ${name} failed\")
      endif()
    endif()
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(RELATIVE_PATH link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\" \"\${dir}/${name}\")
    file(CREATE_LINK \"\${link}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${name}\" SYMBOLIC)
  ")
endfunction()
