# The Windows installer, PELOX_ZIP_DIR/pelox-<version>-win64-setup.exe: CPack's NSIS generator
# (with Debian's makensis) packs the same files as the zip, from the zip's stripped staging folder,
# with the script cmake/nsis/NSIS.template.in, with pelox.exe's icon and version information
# (Win64Resources.cmake) and the licence page. Included by Win64Deploy.cmake once the zip's rules
# exist; the target pelox_installer runs CPack whenever the zip changes.
find_program(PELOX_MAKENSIS makensis)
if(NOT PELOX_MAKENSIS)
    message(FATAL_ERROR "makensis is missing: the Windows installer needs Debian's nsis package"
        " (./dev deps installs it)")
endif()

install(DIRECTORY ${CMAKE_BINARY_DIR}/zip/${pelox_zip_name}/ DESTINATION . COMPONENT pelox_windows)

set(CPACK_GENERATOR NSIS)
set(CPACK_NSIS_EXECUTABLE ${PELOX_MAKENSIS})
set(CPACK_PACKAGE_NAME Pelox)
set(CPACK_PACKAGE_VENDOR "${PELOX_PUBLISHER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME pelox-${PROJECT_VERSION}-win64-setup)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Pelox)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Pelox)
set(CPACK_NSIS_PACKAGE_NAME Pelox)
set(CPACK_NSIS_DISPLAY_NAME Pelox)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_COMPRESSOR lzma)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
# The template's own values.
set(CPACK_PELOX_ICON ${PELOX_ICO})
# The licence page wraps its text itself: one line per paragraph there.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE pelox_licence)
string(REGEX REPLACE "([^\n])\n([^\n])" "\\1 \\2" pelox_licence "${pelox_licence}")
set(CPACK_PELOX_LICENSE ${CMAKE_BINARY_DIR}/licence-page.txt)
file(CONFIGURE OUTPUT ${CPACK_PELOX_LICENSE} CONTENT "${pelox_licence}" @ONLY NEWLINE_STYLE DOS)
set(CPACK_PELOX_VERSION_QUAD ${PELOX_VERSION_QUAD})
string(REGEX REPLACE "^© " "" CPACK_PELOX_COPYRIGHT_HOLDER "${PELOX_COPYRIGHT}")
# Only the component above, as one monolithic package: no other install rule of the cross build.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Pelox;pelox_windows;/")
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/nsis)
set(CPACK_OUTPUT_FILE_PREFIX ${PELOX_ZIP_DIR})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/installer)
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
# Before include(CPack), which leaves the source package's name in CPACK_PACKAGE_FILE_NAME.
set(PELOX_INSTALLER ${PELOX_ZIP_DIR}/${CPACK_PACKAGE_FILE_NAME}.exe)
include(CPack)

add_custom_command(OUTPUT ${PELOX_INSTALLER}
    COMMAND ${CMAKE_CPACK_COMMAND} -G NSIS --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
        > ${CMAKE_BINARY_DIR}/installer.log
    DEPENDS ${PELOX_ZIP} ${CMAKE_CURRENT_LIST_DIR}/nsis/NSIS.template.in ${PELOX_ICO}
        ${CPACK_PELOX_LICENSE}
        ${CMAKE_CURRENT_LIST_FILE}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing ${PELOX_INSTALLER} with NSIS" VERBATIM)
add_custom_target(pelox_installer ALL DEPENDS ${PELOX_INSTALLER})
