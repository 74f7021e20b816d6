# Sources of the grammar board, its tabs, stages, slide decks and narration tracks, compiled into course_logic.
set(grammar_sources
  ${CMAKE_CURRENT_LIST_DIR}/grammar_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topic_board.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topic_tabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exit_holder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topic_slides.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_grammar.cpp)
