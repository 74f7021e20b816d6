# The browser build: the engine, the bundle loader, the renderer, the course logic, course-sim's
# command interpreter and the web backend, linked into one WebAssembly module
# (build/web/bin/course.js + course.wasm). Configured by scripts/build-web.sh through emcmake.
include_guard(GLOBAL)

# JSON through an include folder that holds nlohmann's headers and nothing else, so no other
# header of the host system can reach the module's compilation.
find_path(COURSE_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(web_includes ${CMAKE_BINARY_DIR}/include)
file(COPY ${COURSE_NLOHMANN_DIR}/nlohmann DESTINATION ${web_includes})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_includes})

# The decoders' libraries come from build/web-codecs (scripts/build-web-codecs.sh), found
# through pkg-config there (src/decoders/CMakeLists.txt).
find_package(PkgConfig REQUIRED)

# WebGL 1 stands in for GLES2: emscripten's own headers and library.
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED)

# The code relies on exceptions (JSON parsing, the interpreter's command errors): WebAssembly's
# own, which cost nothing until one is thrown. Emscripten's older kind sends every call that
# might throw through JavaScript, and made loading the course's manifest seven times slower.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

include(${CMAKE_CURRENT_LIST_DIR}/rooms.cmake)
course_add_rooms(src/engine src/decoders src/bundle src/render src/platform src/platform/headless src/course src/platform/web)
