# Packs the Windows zip (run by the pelox_zip target, see Win64Deploy.cmake): copies the files
# into a fresh folder STAGE (TOP and DLLS at its top, PLATFORMS in platforms/, the files of the
# folder DOC in doc/), strips the programs and DLLs, and writes ZIP holding that folder.
#   cmake -DSTAGE=DIR -DZIP=FILE -DSTRIP=TOOL -DTOP=FILES -DDLLS=FILES -DPLATFORMS=FILES -DDOC=DIR
#         -P ...
foreach(name STAGE ZIP STRIP TOP DLLS PLATFORMS DOC)
    if(NOT ${name})
        message(FATAL_ERROR "win64-package.cmake: ${name} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/platforms)
file(COPY ${TOP} ${DLLS} DESTINATION ${STAGE})
file(COPY ${PLATFORMS} DESTINATION ${STAGE}/platforms)
file(COPY ${DOC}/ DESTINATION ${STAGE}/doc)

file(GLOB_RECURSE binaries ${STAGE}/*.exe ${STAGE}/*.dll)
foreach(binary ${binaries})
    execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${STRIP} failed on ${binary}")
    endif()
endforeach()

get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(folder ${STAGE} NAME)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${folder}
    WORKING_DIRECTORY ${parent} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not write ${ZIP}")
endif()
