# The Windows cross build's run-time files. Every program links against the compiler's runtime
# DLLs (and with Qt against Qt's DLLs, which use the same runtime), so the target
# pelox_win64_runtime copies them into bin/ beside the programs, with the platform plugins the
# tests use, so that Wine runs the programs where they are built. With Qt, the target pelox_zip
# builds pelox-<version>-win64.zip in PELOX_ZIP_DIR: pelox.exe (with its resources,
# Win64Resources.cmake) and only what it loads, stripped, with README-Windows.txt, the licence,
# the third-party notices and the user guide in HTML (cmake/win64-package.cmake).

set(pelox_win64_runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    list(APPEND pelox_win64_runtime_dlls ${path})
endforeach()

set(bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
set(copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${pelox_win64_runtime_dlls} ${bin})
if(PELOX_WITH_QT)
    set(pelox_win64_qt_dlls $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui>
        $<TARGET_FILE:Qt6::Widgets> $<TARGET_FILE:Qt6::Network>)
    list(APPEND copy_commands
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${pelox_win64_qt_dlls}
            $<TARGET_FILE:Qt6::Test> ${bin}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
            $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
            $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin> ${bin}/platforms)
endif()
add_custom_target(pelox_win64_runtime ALL ${copy_commands}
    COMMENT "Copying the run-time DLLs beside the Windows programs" VERBATIM)

if(NOT TARGET pelox)
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Win64Resources.cmake)

set(PELOX_ZIP_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where pelox_zip writes the Windows zip")
set(pelox_zip_name pelox-${PROJECT_VERSION}-win64)
set(PELOX_ZIP ${PELOX_ZIP_DIR}/${pelox_zip_name}.zip)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README-Windows.txt.in
    ${CMAKE_BINARY_DIR}/README-Windows.txt @ONLY NEWLINE_STYLE DOS)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt @ONLY
    NEWLINE_STYLE DOS)
include(${CMAKE_CURRENT_LIST_DIR}/Win64Notices.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Win64UserGuide.cmake)
set(pelox_zip_top $<TARGET_FILE:pelox> ${CMAKE_BINARY_DIR}/README-Windows.txt
    ${CMAKE_BINARY_DIR}/LICENSE.txt ${PELOX_NOTICES})
# The style (Fusion) is built into Qt6Widgets and the form's icons (XPM) into Qt6Gui: the only
# plugin pelox.exe loads is the Windows platform.
add_custom_command(OUTPUT ${PELOX_ZIP}
    COMMAND ${CMAKE_COMMAND}
        -DSTAGE=${CMAKE_BINARY_DIR}/zip/${pelox_zip_name} -DZIP=${PELOX_ZIP}
        -DSTRIP=${CMAKE_STRIP}
        "-DTOP=$<JOIN:${pelox_zip_top},$<SEMICOLON>>"
        "-DDLLS=$<JOIN:${pelox_win64_runtime_dlls};${pelox_win64_qt_dlls},$<SEMICOLON>>"
        "-DPLATFORMS=$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>"
        -DDOC=${PELOX_USER_GUIDE_DIR}
        -P ${CMAKE_CURRENT_LIST_DIR}/win64-package.cmake
    DEPENDS pelox ${CMAKE_CURRENT_LIST_DIR}/win64-package.cmake
        ${CMAKE_BINARY_DIR}/README-Windows.txt ${CMAKE_BINARY_DIR}/LICENSE.txt ${PELOX_NOTICES}
        ${PELOX_USER_GUIDE}
    COMMENT "Packing ${pelox_zip_name}.zip" VERBATIM)
add_custom_target(pelox_zip ALL DEPENDS ${PELOX_ZIP})

# The installer, from the same files as the zip.
include(${CMAKE_CURRENT_LIST_DIR}/Win64Installer.cmake)
