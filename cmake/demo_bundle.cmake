# The engine demo as a bundle in the build folder: content/demo's manifest and sound, with the
# regular typeface the manifest names, since a bundle carries its own fonts.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/settings.cmake)

set(COURSE_DEMO_BUNDLE_DIR ${CMAKE_BINARY_DIR}/demo)
file(GLOB COURSE_DEMO_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/demo/*)
add_custom_command(
  OUTPUT ${COURSE_DEMO_BUNDLE_DIR}/manifest.json ${COURSE_DEMO_BUNDLE_DIR}/fonts/body.ttf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${COURSE_DEMO_BUNDLE_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${COURSE_DEMO_FILES} ${COURSE_DEMO_BUNDLE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${COURSE_FONT_DIR}/DejaVuSans.ttf ${COURSE_DEMO_BUNDLE_DIR}/fonts/body.ttf
  DEPENDS ${COURSE_DEMO_FILES}
  COMMENT "Assembling the demo bundle"
  VERBATIM)
add_custom_target(demo_bundle ALL DEPENDS ${COURSE_DEMO_BUNDLE_DIR}/manifest.json ${COURSE_DEMO_BUNDLE_DIR}/fonts/body.ttf)
