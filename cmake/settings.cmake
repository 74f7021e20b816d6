# Build settings of the course: the two web addresses the course opens in the system browser.
# Only http:// and https:// addresses are accepted, here at configure time and again by the
# platform when the logic asks to open one.
include_guard(GLOBAL)

set(COURSE_WEBSITE_URL "https://example.org/course" CACHE STRING "The course maker's website address")
set(COURSE_SOCIAL_URL "https://example.org/course-social" CACHE STRING "The course maker's social-media page address")

foreach(setting COURSE_WEBSITE_URL COURSE_SOCIAL_URL)
  # A scheme, a host, and no spaces, quotes or backslashes (they would also break the define).
  if(NOT "${${setting}}" MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://[^/ \t\r\n\"\\\\][^ \t\r\n\"\\\\]*$")
    message(FATAL_ERROR "${setting} is '${${setting}}': it must be an http:// or https:// address")
  endif()
endforeach()

# The installed package: its name, and where the compiled course lies below the install
# prefix (the program looks there, relative to its own folder, first).
include(GNUInstallDirs)
set(COURSE_PACKAGE "everyday-english-3")
# Who makes the course, as the package, its copyright file and its metadata name them: the
# project's home page (by default the maker's website the course links to) and a team with an
# address to write to.
set(COURSE_HOMEPAGE "${COURSE_WEBSITE_URL}" CACHE STRING "The project's home page, named by the package")
set(COURSE_TEAM "Everyday English team" CACHE STRING "Who makes the course, as the package names them")
string(REGEX REPLACE "^[A-Za-z]+://([^/:]+).*$" "\\1" course_homepage_host "${COURSE_HOMEPAGE}")
set(COURSE_MAINTAINER "${COURSE_TEAM} <team@${course_homepage_host}>" CACHE STRING
    "The package's maintainer: NAME <ADDRESS>")
if(NOT COURSE_MAINTAINER MATCHES "^[^<>]+ <[^<> @]+@[^<> @]+>$")
  message(FATAL_ERROR "COURSE_MAINTAINER is '${COURSE_MAINTAINER}': it must read NAME <ADDRESS>")
endif()
set(COURSE_INSTALLED_BUNDLE "${CMAKE_INSTALL_DATADIR}/${COURSE_PACKAGE}/course")

# Gives `target` the two addresses as the string macros COURSE_WEBSITE_URL and COURSE_SOCIAL_URL.
function(course_web_addresses target)
  target_compile_definitions(${target} PRIVATE
    COURSE_WEBSITE_URL="${COURSE_WEBSITE_URL}" COURSE_SOCIAL_URL="${COURSE_SOCIAL_URL}")
endfunction()

# Where the build finds the course's two typefaces (Regular and Bold of the DejaVu Sans family,
# from the distribution's font package): coursec copies them into every bundle it compiles, and
# the demo bundle is given the regular one, so that no program looks for a font of its own.
set(COURSE_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "Folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf")
