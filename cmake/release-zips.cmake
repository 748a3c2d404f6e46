# Run by cpack once it has staged the install tree and zipped it (CPACK_POST_BUILD_SCRIPTS),
# before it copies the zip out. CPack's zip writer stores each file's times from the
# staging, the owner's user and group, and the order the file system lists the staging
# in, so that zip is made again here, as the test bundle is: every file given one fixed
# time, no extra fields, in sorted order. Beside it goes the debug zip: the DLL's
# piecefile.dll.debug under the same top folder, so both unzip into one tree, where gdb
# finds the debug file beside the DLL.
set(fixed_time @946684800)  # 2000-01-01 00:00:00 UTC
set(top ${CPACK_PACKAGE_FILE_NAME})

# zip_tree(ZIP PARENT): ZIP holds every file under PARENT/top, named from PARENT.
function(zip_tree zip parent)
  file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE ${parent} ${parent}/${top}/*)
  list(SORT members)
  if(NOT members)
    message(FATAL_ERROR "release-zips: nothing staged in ${parent}/${top}")
  endif()
  execute_process(COMMAND ${CPACK_PIECEFILE_TOUCH} -d ${fixed_time} ${members}
                  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${zip})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CPACK_PIECEFILE_ZIP} -X -q ${zip} ${members}
                  WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

list(GET CPACK_PACKAGE_FILES 0 release_zip)
zip_tree(${release_zip} ${CPACK_TOPLEVEL_DIRECTORY})

set(debug_parent ${CPACK_TOPLEVEL_DIRECTORY}/debug)
file(REMOVE_RECURSE ${debug_parent})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${CPACK_PIECEFILE_BUILD_DIR} --component debug
                        --prefix ${debug_parent}/${top}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(debug_zip ${CPACK_PACKAGE_DIRECTORY}/${top}-debug.zip)
zip_tree(${debug_zip} ${debug_parent})
message(STATUS "piecefile: ${debug_zip} made beside the release zip")
