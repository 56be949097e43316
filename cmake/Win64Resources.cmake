# pelox.exe's Windows resources, made by the cross build: the icon pelox.ico (16, 24, 32, 48, 64
# and 256 px, rendered from packaging/icons/pelox.svg by rsvg-convert and packed by icotool), the
# version information from PROJECT_VERSION and the application manifest, compiled by windres
# from cmake/windows/pelox.rc.in. The installer takes the same icon and the same names
# (Win64Installer.cmake). Included by Win64Deploy.cmake once the pelox target exists.
find_program(PELOX_RSVG_CONVERT rsvg-convert)
find_program(PELOX_ICOTOOL icotool)
if(NOT PELOX_RSVG_CONVERT OR NOT PELOX_ICOTOOL)
    message(FATAL_ERROR "rsvg-convert and icotool make pelox.exe's icon: they come with Debian's"
        " librsvg2-bin and icoutils packages (./dev deps installs them)")
endif()

# The names the resources, the installer and the uninstall entry share.
set(PELOX_PUBLISHER "Pelox developers")
set(PELOX_COPYRIGHT "© the Pelox developers")
set(PELOX_DESCRIPTION "Pelox, remote control and status display for media players")
foreach(part MAJOR MINOR PATCH TWEAK)
    set(pelox_version_${part} ${PROJECT_VERSION_${part}})
    if("${pelox_version_${part}}" STREQUAL "")
        set(pelox_version_${part} 0)
    endif()
endforeach()
set(PELOX_VERSION_QUAD
    "${pelox_version_MAJOR}.${pelox_version_MINOR}.${pelox_version_PATCH}.${pelox_version_TWEAK}")
string(REPLACE "." "," PELOX_VERSION_COMMAS ${PELOX_VERSION_QUAD})

# The icon: one PNG per size, the 256 px one stored as PNG in the .ico (as Windows expects it),
# the smaller ones as bitmaps.
set(pelox_svg ${PROJECT_SOURCE_DIR}/packaging/icons/pelox.svg)
set(pelox_icon_dir ${CMAKE_BINARY_DIR}/windows-icon)
set(PELOX_ICO ${CMAKE_BINARY_DIR}/pelox.ico)
set(pelox_icon_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${pelox_icon_dir})
set(pelox_icon_bitmaps)
foreach(size 16 24 32 48 64 256)
    set(png ${pelox_icon_dir}/pelox-${size}.png)
    list(APPEND pelox_icon_commands
        COMMAND ${PELOX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${pelox_svg})
    if(NOT size EQUAL 256)
        list(APPEND pelox_icon_bitmaps ${png})
    endif()
endforeach()
add_custom_command(OUTPUT ${PELOX_ICO} ${pelox_icon_commands}
    COMMAND ${PELOX_ICOTOOL} -c -o ${PELOX_ICO} ${pelox_icon_bitmaps}
        --raw=${pelox_icon_dir}/pelox-256.png
    DEPENDS ${pelox_svg}
    COMMENT "Rendering pelox.ico from pelox.svg" VERBATIM)
add_custom_target(pelox_ico DEPENDS ${PELOX_ICO})

set(PELOX_MANIFEST ${CMAKE_BINARY_DIR}/pelox.exe.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/pelox.manifest.in ${PELOX_MANIFEST} @ONLY)
set(pelox_rc ${CMAKE_BINARY_DIR}/pelox.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/pelox.rc.in ${pelox_rc} @ONLY)
target_sources(pelox PRIVATE ${pelox_rc})
set_source_files_properties(${pelox_rc} PROPERTIES OBJECT_DEPENDS "${PELOX_ICO};${PELOX_MANIFEST}")
add_dependencies(pelox pelox_ico)
