# Sources of the vocabulary pages, compiled into course_logic
# (src/course/CMakeLists.txt) and named from this folder.
set(vocabulary_sources register_vocabulary.cpp vocabulary_pages.cpp)
