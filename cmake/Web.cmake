# The web build (emcmake cmake -DCC_WEB=ON): the engine, game and app compiled to WebAssembly
# against the libraries scripts/build-web-deps.sh built from Debian's sources. Included by the top
# CMakeLists.txt instead of its desktop package look-ups; tests are not built here, and of the
# benchmarks only the map frame's, for node, on demand.

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "CC_WEB needs emscripten's toolchain: configure with `emcmake cmake -DCC_WEB=ON ...`")
endif()

set(CC_WEB_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "Where build-web-deps.sh put the libraries")
if(NOT EXISTS "${CC_WEB_DEPS_DIR}/prefixes.cmake")
  message(FATAL_ERROR "No web libraries in ${CC_WEB_DEPS_DIR}: run scripts/bootstrap-web.sh and scripts/build-web-deps.sh")
endif()
include("${CC_WEB_DEPS_DIR}/prefixes.cmake")

# Install prefix of one library, by its directory name (sdl2, bullet, ...); empty when not built.
function(cc_web_prefix out lib)
  set(found "")
  foreach(p ${CC_WEB_PREFIXES})
    get_filename_component(d "${p}" DIRECTORY)
    get_filename_component(n "${d}" NAME)
    if(n MATCHES "^${lib}-" AND EXISTS "${d}/.built")
      set(found "${p}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# PkgConfig::<NAME> stand-ins, so engine/CMakeLists.txt links the same names as on desktop.
# Usage: cc_web_lib(NAME lib INCLUDES <dirs under the prefix> LIBS <archives under prefix/lib>)
set(CC_WEB_MISSING "")
function(cc_web_lib name lib)
  cmake_parse_arguments(A "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  cc_web_prefix(prefix ${lib})
  if(NOT prefix)
    set(CC_WEB_MISSING "${CC_WEB_MISSING};${lib}" PARENT_SCOPE)
    return()
  endif()
  set(incs)
  foreach(i ${A_INCLUDES})
    list(APPEND incs "${prefix}/${i}")
  endforeach()
  set(libs)
  foreach(l ${A_LIBS})
    list(APPEND libs "${prefix}/lib/${l}")
  endforeach()
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${incs}" INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

cc_web_lib(SDL2 sdl2 INCLUDES include/SDL2 include LIBS libSDL2.a)
cc_web_lib(BULLET bullet INCLUDES include/bullet LIBS libBulletDynamics.a libBulletCollision.a libLinearMath.a)
cc_web_lib(FREETYPE freetype INCLUDES include/freetype2 LIBS libfreetype.a)
cc_web_lib(HARFBUZZ harfbuzz INCLUDES include/harfbuzz LIBS libharfbuzz.a)
cc_web_lib(FRIBIDI fribidi INCLUDES include/fribidi LIBS libfribidi.a)
cc_web_lib(SQLITE sqlite INCLUDES include LIBS libsqlite3.a)
cc_web_lib(ZLIB zlib INCLUDES include LIBS libz.a)
cc_web_lib(PNG libpng INCLUDES include LIBS libpng16.a)
set_property(TARGET PkgConfig::PNG APPEND PROPERTY INTERFACE_LINK_LIBRARIES PkgConfig::ZLIB)
cc_web_lib(RECAST recast INCLUDES include/recastnavigation LIBS libDetourCrowd.a libDetour.a libRecast.a)
add_library(recastnav INTERFACE)
target_include_directories(recastnav SYSTEM INTERFACE $<TARGET_PROPERTY:PkgConfig::RECAST,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(recastnav INTERFACE PkgConfig::RECAST)

# Provided by emscripten itself: OpenAL (its Web Audio one) and OpenGL ES 3 / WebGL2 (the epoxy
# stand-in header maps the renderer's include). The browser's fetch replaces curl; fonts come
# packaged with the data, so there is no fontconfig.
add_library(PkgConfig::OPENAL INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::OPENAL PROPERTIES INTERFACE_LINK_LIBRARIES openal)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::EPOXY PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/cmake/web-include")
add_library(PkgConfig::CURL INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED GLOBAL)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Header-only libraries: the desktop's copies, seen through a folder of links so that /usr/include
# itself (with the desktop's other headers) never lands on the web include path.
set(hdr "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${hdr}")
foreach(h nlohmann glm rapidjson)
  if(NOT EXISTS "/usr/include/${h}")
    message(FATAL_ERROR "/usr/include/${h} is missing: run scripts/bootstrap.sh")
  endif()
  file(CREATE_LINK "/usr/include/${h}" "${hdr}/${h}" SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
add_library(RapidJSON::RapidJSON INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json glm::glm RapidJSON::RapidJSON PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${hdr}")

if(CC_WEB_MISSING)
  message(WARNING "Web libraries not built: ${CC_WEB_MISSING}. The areas that need them will not link.")
endif()

set(CC_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content")
# clang finds private fields that are never read, which the desktop compiler (GCC) does not check:
# reported, not fatal, so they do not stop the web build while the desktop one passes.
add_compile_options(-Wno-error=unused-private-field)
# clang's -Wconversion includes sign conversions, which GCC's (the desktop build's) leaves out in C++.
add_compile_options(-Wno-sign-conversion)
# The coroutine header stand-in (web-compat/coroutine) is the Coroutines TS one, which clang 14 flags.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Standard headers the toolchain's library lacks (see the files there).
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web-compat")

# As on desktop: static libraries linked whole so their self-registering types are kept.
function(cc_link_whole target)
  set(archives)
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND archives "$<TARGET_FILE:${lib}>")
        add_dependencies(${target} ${lib})
      endif()
    endif()
  endforeach()
  if(archives)
    list(JOIN archives " " joined)
    target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive ${joined} -Wl,--no-whole-archive")
  endif()
endfunction()

add_subdirectory(engine)
add_subdirectory(game)
add_subdirectory(app)
# Only the map frame benchmark, for node, built on demand (make bench-web); see bench/CMakeLists.txt.
add_subdirectory(bench)

# emscripten's JavaScript passes (acorn) are Debian's node modules, which a node from elsewhere does
# not look for by itself.
if(EXISTS /usr/share/nodejs/acorn)
  set_property(TARGET closedcity PROPERTY CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endif()

# The page: closedcity.js + closedcity.wasm + closedcity.data (the content folder at /content, where
# the engine finds it relative to the working directory, /), beside web/index.html.
# The fonts, subset to the game's characters (scripts/web-fonts.sh), packaged at /fonts where the
# text area looks for them on the web.
file(GLOB_RECURSE cc_web_text CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/content/*.json)
set(CC_WEB_FONTS_STAMP "${CMAKE_BINARY_DIR}/fonts.stamp")
add_custom_command(OUTPUT "${CC_WEB_FONTS_STAMP}"
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-fonts.sh" "${CMAKE_BINARY_DIR}/fonts"
  COMMAND ${CMAKE_COMMAND} -E touch "${CC_WEB_FONTS_STAMP}"
  DEPENDS "${CMAKE_SOURCE_DIR}/scripts/web-fonts.sh" ${cc_web_text}
  COMMENT "Subsetting the fonts for the web")
add_custom_target(closedcity_web_fonts DEPENDS "${CC_WEB_FONTS_STAMP}")
add_dependencies(closedcity closedcity_web_fonts)
set_property(TARGET closedcity APPEND PROPERTY LINK_DEPENDS "${CC_WEB_FONTS_STAMP}")

target_link_options(closedcity PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sEXIT_RUNTIME=0 -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  "SHELL:--preload-file ${CC_CONTENT_DIR}@/content"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts@/fonts")
set_target_properties(closedcity PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
set_property(TARGET closedcity APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js" "${CMAKE_SOURCE_DIR}/web/library.js")
# index.html, the manifest, the home-screen icons and the service worker (whose cache is named after
# the built files) beside them, after each link (the icons are drawn only when missing or older
# than their drawing code).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(closedcity_web_page ALL
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/web-page.py" "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}"
  DEPENDS closedcity
  COMMENT "Laying out the page")
