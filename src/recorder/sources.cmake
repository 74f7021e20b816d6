# Sources of the voice recorder panel, compiled into course_logic.
set(recorder_sources
  ${CMAKE_CURRENT_LIST_DIR}/register_recorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder_panel.cpp)
