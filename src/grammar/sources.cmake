# Sources of the grammar board, its tabs, stages, slide decks and narration tracks, compiled into course_logic.
set(grammar_sources
  ${CMAKE_CURRENT_LIST_DIR}/register_grammar.cpp)
