# Sources of the main screen: its wiring, the lesson menu, the lesson title, the About panel,
# the volume control and the web links, compiled into course_logic.
set(shell_sources
  ${CMAKE_CURRENT_LIST_DIR}/main_timeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/about_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lesson_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lesson_title.cpp
  ${CMAKE_CURRENT_LIST_DIR}/volume_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_shell.cpp)
