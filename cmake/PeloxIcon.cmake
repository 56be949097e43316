# Pelox's icon for its windows and its tray icon: packaging/icons/pelox.svg rendered to PNGs of
# the sizes a tray and a title bar ask for, at build time (rsvg-convert, Debian's librsvg2-bin, a
# host tool also for the Windows cross build), and compiled into a target as the Qt resources
# :/icons/pelox-<size>.png.
find_program(PELOX_RSVG_CONVERT NAMES rsvg-convert NO_CMAKE_FIND_ROOT_PATH REQUIRED)

function(pelox_add_icon_resources target)
    set(svg ${PROJECT_SOURCE_DIR}/packaging/icons/pelox.svg)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
    set(pngs)
    foreach(size 16 22 24 32 48 64 128 256)
        set(png ${dir}/pelox-${size}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND ${PELOX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
            DEPENDS ${svg}
            COMMENT "rsvg-convert pelox.svg at ${size} px")
        list(APPEND pngs ${png})
    endforeach()
    qt_add_resources(${target} pelox_icons PREFIX /icons BASE ${dir} FILES ${pngs})
endfunction()
