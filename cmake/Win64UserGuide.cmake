# The user guide for the Windows packages: docs/user-guide.md rendered into
# PELOX_USER_GUIDE_DIR/user-guide.html (PELOX_USER_GUIDE) with the pictures it shows, by
# cmake/windows/user-guide-html.py with Debian's Python-Markdown (python3-markdown). The zip and
# the installer carry that folder as doc\. Included by Win64Deploy.cmake.
find_program(PELOX_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(PELOX_SYSTEM_PYTHON3)
    execute_process(COMMAND ${PELOX_SYSTEM_PYTHON3} -c "import markdown"
        RESULT_VARIABLE pelox_markdown_missing OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT PELOX_SYSTEM_PYTHON3 OR pelox_markdown_missing)
    message(FATAL_ERROR "the Windows user guide is rendered with Python-Markdown: Debian's"
        " python3-markdown package (./dev deps installs it)")
endif()

set(PELOX_USER_GUIDE_DIR ${CMAKE_BINARY_DIR}/user-guide)
set(PELOX_USER_GUIDE ${PELOX_USER_GUIDE_DIR}/user-guide.html)
set(pelox_guide_md ${PROJECT_SOURCE_DIR}/docs/user-guide.md)
file(GLOB pelox_guide_pictures ${PROJECT_SOURCE_DIR}/docs/*.png)
add_custom_command(OUTPUT ${PELOX_USER_GUIDE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${PELOX_USER_GUIDE_DIR}
    COMMAND ${PELOX_SYSTEM_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/windows/user-guide-html.py
        ${pelox_guide_md} ${PELOX_USER_GUIDE_DIR} "Pelox ${PROJECT_VERSION} user guide"
    DEPENDS ${pelox_guide_md} ${pelox_guide_pictures}
        ${CMAKE_CURRENT_LIST_DIR}/windows/user-guide-html.py
    COMMENT "Rendering the user guide into HTML" VERBATIM)
