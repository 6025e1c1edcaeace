# Helpers shared by every module's CMakeLists.txt.

# Warnings for the project's own targets (third-party headers come in as SYSTEM includes).
set(GATESLING_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wno-missing-field-initializers)
if(GATESLING_WERROR)
  list(APPEND GATESLING_WARNINGS -Werror)
endif()
# With the sanitizers' instrumentation GCC's flow analysis reports values "maybe uninitialized"
# inside the standard library (std::function in std::regex's state): not faults of ours.
if(GATESLING_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND GATESLING_WARNINGS -Wno-maybe-uninitialized)
endif()

# Adds every immediate subfolder of DIR that holds a CMakeLists.txt, or DIR itself when it has
# one. Subfolders are searched recursively until a CMakeLists.txt is found, so tests/engine/ecs
# joins without a tests/engine/CMakeLists.txt.
function(gatesling_add_subdirectories dir)
  set(abs ${CMAKE_SOURCE_DIR}/${dir})
  if(EXISTS ${abs}/CMakeLists.txt)
    add_subdirectory(${abs} ${CMAKE_BINARY_DIR}/${dir})
    return()
  endif()
  file(GLOB children RELATIVE ${CMAKE_SOURCE_DIR} ${abs}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${child})
      gatesling_add_subdirectories(${child})
    endif()
  endforeach()
endfunction()

# gatesling_library(NAME SOURCES... [DEPS targets...] [SYSTEM_DEPS targets...])
# A shared library `gatesling_<NAME>` with alias `gs::<NAME>`; its public include root is the
# repository root, so headers are included as "engine/ecs/World.h".
# Shared, not static: component and asset types register themselves from static initialisers in
# their .cpp files, and a static archive would silently drop every object file nothing references.
# The web build has no shared libraries: there each library is static and the game links all of
# them whole (gatesling_link_whole).
function(gatesling_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
  if(EMSCRIPTEN)
    add_library(gatesling_${name} STATIC ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY GATESLING_LIBRARIES gatesling_${name})
  else()
    add_library(gatesling_${name} SHARED ${ARG_SOURCES})
  endif()
  add_library(gs::${name} ALIAS gatesling_${name})
  target_include_directories(gatesling_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(gatesling_${name} PRIVATE ${GATESLING_WARNINGS})
  target_compile_definitions(gatesling_${name} PUBLIC GATESLING_ASSETS_DIR="${GATESLING_ASSETS_DIR}")
  if(ARG_DEPS)
    target_link_libraries(gatesling_${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_SYSTEM_DEPS)
    target_link_libraries(gatesling_${name} PUBLIC ${ARG_SYSTEM_DEPS})
  endif()
endfunction()

# gatesling_test(NAME SOURCES... DEPS targets... [LABELS labels...])
# A GoogleTest program `NAME`; every test case becomes its own ctest entry so ctest -j spreads them.
function(gatesling_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${GATESLING_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "GATESLING_ASSETS_DIR=${GATESLING_ASSETS_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# gatesling_benchmark(NAME SOURCES... DEPS targets...)
# A Google Benchmark program; a ctest entry runs it briefly so a broken benchmark fails the suite.
function(gatesling_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${GATESLING_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.001 --benchmark_filter=.
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(${name}.smoke PROPERTIES LABELS bench)
endfunction()

# gatesling_link_whole(TARGET): links every library made by gatesling_library into TARGET with all
# of its object files (static builds: the web). Call after every module has been added.
function(gatesling_link_whole target)
  get_property(libs GLOBAL PROPERTY GATESLING_LIBRARIES)
  set(files)
  foreach(lib ${libs})
    list(APPEND files $<TARGET_FILE:${lib}>)
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()
