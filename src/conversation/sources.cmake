# Sources of the conversations: the line table, the conversation text, the narration tracks,
# the delay countdown and the transport, compiled into course_logic
# (src/course/CMakeLists.txt) and named from this folder.
set(conversation_sources line_table.cpp conversation_text.cpp narration_tracks.cpp
  delay_countdown.cpp transport.cpp register_conversation.cpp)
