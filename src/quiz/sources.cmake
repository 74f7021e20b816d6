# Sources of the quiz panel and its pages, compiled into course_logic
# (src/course/CMakeLists.txt) and named from this folder.
set(quiz_sources register_quiz.cpp quiz_panel.cpp quiz_pages.cpp)
