# The release zip's README: the source's, but for its last part, which tells how to work
# on the source tree and is of no use beside the zip; in its place, which commit of the
# source the zip was built from. Run by the build:
#   cmake -DSOURCE=DIR -DOUTPUT=FILE -P release-readme.cmake
file(READ "${SOURCE}/README.md" readme)
string(FIND "${readme}" "\n## Working on piecefile\n" working)
if(working EQUAL -1)
  message(FATAL_ERROR "README.md has no section 'Working on piecefile' to leave out of the release")
endif()
string(SUBSTRING "${readme}" 0 ${working} readme)

find_package(Git QUIET)
set(commit "")
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" rev-parse HEAD OUTPUT_VARIABLE commit
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(commit "")
  endif()
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE}" status --porcelain --untracked-files=no
                  OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(commit STREQUAL "")
  set(where "from a copy of the piecefile source that is no git checkout, so no commit names it.")
elseif(NOT changes STREQUAL "")
  set(where "from the piecefile source at this commit, with changes not committed:\n\n    ${commit}")
else()
  set(where "from the piecefile source at this commit:\n\n    ${commit}")
endif()
string(APPEND readme "
## Source

The source's own README tells how to build it and run every test; the source also holds
the tests and benchmarks, which this zip does not.

This release was built ${where}
")
file(WRITE "${OUTPUT}.new" "${readme}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
