# THIRD-PARTY-NOTICES.txt of the Windows packages (PELOX_NOTICES): the notices of the Qt DLLs,
# the GCC runtime DLLs and winpthreads, from cmake/windows/THIRD-PARTY-NOTICES.txt.in, with the
# versions of the Debian packages they come from and the full texts of the LGPL 3 and the GPL 3
# (Debian's /usr/share/common-licenses). The Qt section names the Qt DLLs the zip ships, whatever
# that list holds; the Windows stage fails if a shipped DLL has no "Files:" line. Included by
# Win64Deploy.cmake, after pelox_win64_qt_dlls is set.
function(pelox_debian_version package variable)
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
        OUTPUT_VARIABLE version RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR version STREQUAL "")
        message(FATAL_ERROR "${package} is not installed: its version goes into the notices")
    endif()
    set(${variable} ${version} PARENT_SCOPE)
endfunction()
pelox_debian_version(qt6-base-dev PELOX_QT_DEBIAN_VERSION)
pelox_debian_version(gcc-mingw-w64-x86-64-posix-runtime PELOX_GCC_DEBIAN_VERSION)
pelox_debian_version(mingw-w64-x86-64-dev PELOX_MINGW_DEBIAN_VERSION)
set(PELOX_QT_VERSION ${Qt6_VERSION})
string(REGEX MATCH "^[0-9.]+" PELOX_GCC_VERSION ${PELOX_GCC_DEBIAN_VERSION})
file(READ /usr/share/common-licenses/LGPL-3 PELOX_LGPL3_TEXT)
file(READ /usr/share/common-licenses/GPL-3 PELOX_GPL3_TEXT)

# The names of the Qt DLLs in the zip, as generator expressions that file(GENERATE) evaluates.
set(pelox_qt_names ${pelox_win64_qt_dlls})
list(TRANSFORM pelox_qt_names REPLACE "TARGET_FILE:" "TARGET_FILE_NAME:")
set(PELOX_QT_FILES "$<JOIN:${pelox_qt_names},$<COMMA> >, platforms/$<TARGET_FILE_NAME:Qt6::QWindowsIntegrationPlugin>")

file(READ ${CMAKE_CURRENT_LIST_DIR}/windows/THIRD-PARTY-NOTICES.txt.in pelox_notices_template)
string(CONFIGURE "${pelox_notices_template}" pelox_notices @ONLY)
set(PELOX_NOTICES ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
file(GENERATE OUTPUT ${PELOX_NOTICES} CONTENT "${pelox_notices}" NEWLINE_STYLE DOS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/windows/THIRD-PARTY-NOTICES.txt.in)
