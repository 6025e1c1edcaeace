# The web build: Emscripten, WebAssembly with WebGL 2 (scripts/build-web.sh configures it).
# The libraries the native build takes from Debian's -dev packages come from the web prefix that
# scripts/install-web-deps.sh fills (the same versions, compiled with emcc). They are declared here
# under the names the modules link, so each module's find_package / pkg-config call is skipped.
set(GATESLING_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built for the web (scripts/install-web-deps.sh)")
if(NOT GATESLING_WEB_PREFIX OR NOT EXISTS ${GATESLING_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "GATESLING_WEB_PREFIX must name the folder scripts/install-web-deps.sh prints")
endif()
set(_web ${GATESLING_WEB_PREFIX})

# C++ exceptions as WebAssembly exceptions, for every object file and the link.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# engine/core/Compat.h uses the experimental coroutine header on purpose where <coroutine> is missing.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Header-only libraries (glm, nlohmann, stb) are linked into the prefix's include folder.
include_directories(SYSTEM ${_web}/include)

function(_gatesling_web_lib name)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(_libs)
  foreach(lib ${ARG_LIBS})
    list(APPEND _libs ${_web}/lib/lib${lib}.a)
  endforeach()
  target_link_libraries(${name} INTERFACE ${_libs})
  if(ARG_INCLUDES)
    target_include_directories(${name} SYSTEM INTERFACE ${ARG_INCLUDES})
  endif()
endfunction()

_gatesling_web_lib(SDL2::SDL2 LIBS SDL2 INCLUDES ${_web}/include ${_web}/include/SDL2)
_gatesling_web_lib(PkgConfig::BULLET LIBS BulletSoftBody BulletDynamics BulletCollision LinearMath
                   INCLUDES ${_web}/include/bullet)
_gatesling_web_lib(gatesling_recast LIBS DetourCrowd Detour Recast INCLUDES ${_web}/include/recastnavigation)
_gatesling_web_lib(nlohmann_json::nlohmann_json)
_gatesling_web_lib(stb LIBS stb INCLUDES ${_web}/include/stb)
_gatesling_web_lib(PkgConfig::EPOXY)  # no loader on the web: WebGL 2 is OpenGL ES 3.0 itself
set(GATESLING_IMGUI_INCLUDE ${_web}/include/imgui)
set(GATESLING_IMGUI_LIB ${_web}/lib/libimgui.a)
set(GATESLING_STB_INCLUDE ${_web}/include/stb)

# Every module library is static here and linked whole into the game: types register themselves
# from static initialisers that nothing else references.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# find_package(SDL2) and find_package(nlohmann_json) in the modules find the targets above.
foreach(pkg sdl2 nlohmann_json)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${pkg}-config.cmake "# declared by cmake/Web.cmake\n")
endforeach()

# The staged data folder (scripts/build-web.sh): assets/ and the font subset, packaged into
# gatesling.data and mounted read-only in the program's file system.
set(GATESLING_WEB_DATA "" CACHE PATH "Folder whose files make gatesling.data (scripts/build-web.sh stages it)")

file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
file(WRITE ${CMAKE_BINARY_DIR}/web-exported-functions.json "[\"_main\", \"_htons\", \"_ntohs\"]\n")
file(WRITE ${CMAKE_BINARY_DIR}/web-runtime-methods.json "[\"FS\", \"ccall\", \"UTF8ToString\"]\n")

# gatesling_web_game(TARGET): the game as gatesling.js + gatesling.wasm + gatesling.data, the
# classic (not modularised) output that reads the page's global `Module`.
function(gatesling_web_game target)
  gatesling_link_whole(${target})
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  set(pre ${CMAKE_SOURCE_DIR}/engine/app/web/pre.js)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=5242880
    # SDL's audio needs these two runtime functions; given through a file, as '$' does not pass
    # the build tool's command line unharmed.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json
    # htons / ntohs: needed by the socket calls of the C library's getifaddrs, not kept by themselves.
    -sEXPORTED_FUNCTIONS=@${CMAKE_BINARY_DIR}/web-exported-functions.json
    -sEXPORTED_RUNTIME_METHODS=@${CMAKE_BINARY_DIR}/web-runtime-methods.json
    -sFORCE_FILESYSTEM=1 -lidbfs.js -lnodefs.js
    "SHELL:--pre-js ${pre}")
  set(depends ${pre})
  if(GATESLING_WEB_DATA)
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${GATESLING_WEB_DATA}@/")
    list(APPEND depends ${GATESLING_WEB_DATA}.stamp)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${depends})
endfunction()
