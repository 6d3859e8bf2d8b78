# The engine as a library other programs build against: `cmake --install` puts the layer
# libraries in lib, the headers programs include under include/velvora (keeping their paths, so
# "engine/form/Velvora.h" reads the same inside and outside the tree), a CMake package
# (find_package(Velvora) gives Velvora::engine and Velvora::imaging) and velvora.pc, and the
# Linen and Graphite skins under share/velvora/skins. The libraries are static: a program links
# the layers it uses, and their own dependencies come with the package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# What a skinned program links: the form, the controls, the menus and what they stand on, with
# the headless backend for the program's own tests.
add_library(velvora_engine INTERFACE)
target_link_libraries(velvora_engine INTERFACE velvora_engine_dialogs velvora_engine_form
  velvora_engine_controls velvora_engine_menus velvora_engine_skindata velvora_engine_graphics
  velvora_platform_controls velvora_platform_vcl velvora_platform_win velvora_platform_headless
  velvora_platform_graphics velvora_platform_base)

# The layers in link order (each before the ones it uses).
set(velvora_installed_layers velvora_engine_dialogs velvora_engine_form velvora_engine_controls
  velvora_engine_menus velvora_engine_skindata velvora_engine_graphics velvora_platform_controls
  velvora_platform_vcl velvora_platform_win velvora_platform_backends)
if(TARGET velvora_platform_x11)
  list(APPEND velvora_installed_layers velvora_platform_x11)
endif()
list(APPEND velvora_installed_layers velvora_platform_headless velvora_imaging velvora_platform_gpu
  velvora_platform_graphics velvora_platform_base)

set(velvora_pc_libs "")
foreach(layer ${velvora_installed_layers})
  string(REGEX REPLACE "^velvora_" "" exported ${layer})
  set_target_properties(${layer} PROPERTIES EXPORT_NAME ${exported})
  get_target_property(kind ${layer} TYPE)
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    string(APPEND velvora_pc_libs " -l${layer}")
  endif()
endforeach()
set_target_properties(velvora_engine PROPERTIES EXPORT_NAME engine)

install(TARGETS velvora_engine ${velvora_installed_layers} EXPORT VelvoraTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velvora)
install(EXPORT VelvoraTargets NAMESPACE Velvora:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Velvora)

# The headers: everything programs include, and the two headers of the backend layer the window
# core's own headers use; the backends' implementations stay private.
foreach(dir platform/base platform/graphics platform/win platform/vcl platform/controls
            engine/graphics engine/skindata engine/menus engine/controls engine/form imaging)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velvora/${dir}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/platform/backends/Backend.h ${PROJECT_SOURCE_DIR}/platform/backends/KeyCodes.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velvora/platform/backends)
install(FILES ${PROJECT_SOURCE_DIR}/platform/backends/headless/HeadlessBackend.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velvora/platform/backends/headless)
install(FILES ${PROJECT_SOURCE_DIR}/platform/audio/MessagePoster.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velvora/platform/audio)

# The two window skins a first program can use, as folders and packed.
install(DIRECTORY ${VELVORA_SKINS_DIR}/linen ${VELVORA_SKINS_DIR}/graphite
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velvora/skins)
install(FILES ${VELVORA_SKINS_DIR}/linen.skn ${VELVORA_SKINS_DIR}/graphite.skn
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velvora/skins)
install(FILES ${PROJECT_SOURCE_DIR}/fonts/aliases.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/velvora/fonts)

# The skin tool, as the programs install.
velvora_install_program(velvora-skin lib/velvora)
install(FILES ${PROJECT_SOURCE_DIR}/fonts/aliases.conf DESTINATION lib/velvora/fonts)

# The package: the dependencies the static layers pass on are found again on the user's side.
if(TARGET velvora_platform_x11)
  set(VELVORA_WITH_X11 ON)
else()
  set(VELVORA_WITH_X11 OFF)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VelvoraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VelvoraConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Velvora PATH_VARS CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VelvoraConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VelvoraConfig.cmake ${PROJECT_BINARY_DIR}/VelvoraConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Velvora)

set(velvora_pc_requires "cairo pangocairo pangoft2 fontconfig pixman-1 libpng libjpeg zlib egl glesv2")
if(VELVORA_WITH_X11)
  string(APPEND velvora_pc_requires " x11 xext xrandr xrender xfixes gio-2.0")
endif()
# velvora.pc finds the prefix from where it lies, so the install can move.
file(RELATIVE_PATH velvora_pc_prefix /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" velvora_pc_prefix "${velvora_pc_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/velvora.pc.in ${PROJECT_BINARY_DIR}/velvora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/velvora.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
