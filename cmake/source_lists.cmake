# The sources are named in lists, never globbed; this keeps the lists from
# drifting. At configure time every target's sources are written to
# listed_sources.txt; the source_lists test then finds each .cpp file under
# the folders built here (src/ and tests/, bench/ and fuzz/ when they are
# built) and fails on any that no list names.

function(kestrune_collect_sources dir out)
  set(found ${${out}})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(source MATCHES "\\$<")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      list(APPEND found ${path})
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    kestrune_collect_sources(${subdir} found)
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

if(BUILD_TESTING)
  set(listed)
  kestrune_collect_sources(${PROJECT_SOURCE_DIR} listed)
  list(REMOVE_DUPLICATES listed)
  list(SORT listed)
  string(REPLACE ";" "\n" listed_text "${listed}")
  file(WRITE ${PROJECT_BINARY_DIR}/listed_sources.txt "${listed_text}\n")

  set(checked_folders src tests)
  if(KESTRUNE_BENCH)
    list(APPEND checked_folders bench)
  endif()
  if(KESTRUNE_FUZZ)
    list(APPEND checked_folders fuzz)
  endif()
  string(REPLACE ";" "," checked_folders "${checked_folders}")
  add_test(NAME source_lists
      COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDERS=${checked_folders}
              -DLISTED=${PROJECT_BINARY_DIR}/listed_sources.txt
              -P ${PROJECT_SOURCE_DIR}/cmake/check_source_lists.cmake)
endif()
