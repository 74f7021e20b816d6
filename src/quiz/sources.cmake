# Sources of the quiz panel and its pages, compiled into course_logic.
set(quiz_sources
  ${CMAKE_CURRENT_LIST_DIR}/register_quiz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quiz_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quiz_pages.cpp)
