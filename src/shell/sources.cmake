# Sources of the main screen: its wiring, the lesson menu, the lesson title, the About panel,
# the volume control and the web links, compiled into course_logic
# (src/course/CMakeLists.txt) and named from this folder.
set(shell_sources main_timeline.cpp links.cpp about_panel.cpp lesson_menu.cpp lesson_title.cpp
  volume_control.cpp register_shell.cpp)
