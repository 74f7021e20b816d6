# Sources of the vocabulary pages, compiled into course_logic.
set(vocabulary_sources
  ${CMAKE_CURRENT_LIST_DIR}/register_vocabulary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vocabulary_pages.cpp)
