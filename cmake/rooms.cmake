# course_add_rooms(ROOM...): adds each room (a folder named from the top of the tree, such as
# src/render) by its CMakeLists.txt, except the rooms listed in COURSE_SKIP_ROOMS. A listed
# room without a CMakeLists.txt stops the configuration, so that a room is never left out of
# the build by accident; leaving one out on purpose is what COURSE_SKIP_ROOMS is for.
include_guard(GLOBAL)

function(course_add_rooms)
  foreach(room IN LISTS ARGN)
    if(room IN_LIST COURSE_SKIP_ROOMS)
      continue()
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${room}/CMakeLists.txt)
      message(FATAL_ERROR "room ${room} has no CMakeLists.txt: add one, take the room off the list, "
                          "or leave it out of this build with -DCOURSE_SKIP_ROOMS=${room}")
    endif()
    add_subdirectory(${PROJECT_SOURCE_DIR}/${room} ${PROJECT_BINARY_DIR}/${room})
  endforeach()
endfunction()
