# Sources of the quiz panel and its pages, compiled into course_logic.
set(quiz_sources
  ${CMAKE_CURRENT_LIST_DIR}/register_quiz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/symbol148copy_245.cpp
  ${CMAKE_CURRENT_LIST_DIR}/symbol1copy9_247.cpp)
