# Sources of the voice recorder panel, compiled into course_logic
# (src/course/CMakeLists.txt) and named from this folder.
set(recorder_sources register_recorder.cpp recorder_panel.cpp)
