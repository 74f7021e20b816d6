# Sources of the grammar board, its tabs, stages, slide decks and narration tracks, compiled
# into course_logic (src/course/CMakeLists.txt) and named from this folder.
set(grammar_sources grammar_tables.cpp topic_board.cpp topic_tabs.cpp exit_holder.cpp
  topic_slides.cpp register_grammar.cpp)
