# The source_lists test (cmake/source_lists.cmake): every .cpp file under
# ROOT's FOLDERS (comma-separated) must be named by some target's list, as
# written to LISTED at configure time.
#   cmake -DROOT=... -DFOLDERS=src,tests -DLISTED=.../listed_sources.txt -P check_source_lists.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${LISTED} listed)
string(REPLACE "," ";" folders "${FOLDERS}")
set(unlisted)
foreach(folder ${folders})
  file(GLOB_RECURSE sources LIST_DIRECTORIES false ${ROOT}/${folder}/*.cpp)
  foreach(source ${sources})
    if(NOT source IN_LIST listed)
      file(RELATIVE_PATH name ${ROOT} ${source})
      list(APPEND unlisted ${name})
    endif()
  endforeach()
endforeach()
if(unlisted)
  list(SORT unlisted)
  string(REPLACE ";" "\n  " shown "${unlisted}")
  message(FATAL_ERROR "These sources are in no CMake list; add each to its "
                      "folder's CMakeLists.txt, then configure again:\n  ${shown}")
endif()
list(LENGTH listed count)
message(STATUS "Every .cpp file under ${FOLDERS} is in a list (${count} listed).")
