# Sources of the conversations: the line table, the conversation text, the narration tracks,
# the delay countdown and the transport, compiled into course_logic.
set(conversation_sources
  ${CMAKE_CURRENT_LIST_DIR}/line_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conversation_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/narration_tracks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/delay_countdown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_conversation.cpp)
