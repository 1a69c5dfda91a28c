# Helpers shared by the subsystem folders.

# stonewick_library(NAME [DEPS libs...] [PRIVATE_DEPS libs...] [EXCLUDE files...]):
# the folder src/NAME as the static library stonewick_NAME, from every .cpp in
# it. Its headers are reached as "NAME/x.h", but only by the library itself and
# by what links it: each library exports an include root of its own holding one
# link, NAME -> src/NAME, so an include from a layer that is not linked does not
# compile. PRIVATE_DEPS are linked into the programs but their headers are the
# library's own business (OpenGL is render's alone).
function(stonewick_library name)
  cmake_parse_arguments(L "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(f ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  # A module with two halves, x_posix.cpp and x_win32.cpp: the build's own half only.
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  if(sources)
    add_library(stonewick_${name} STATIC ${sources})
    target_include_directories(stonewick_${name} PUBLIC ${root})
    target_link_libraries(stonewick_${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  else()
    # Nothing built here yet: the headers and the layers below still carry through.
    add_library(stonewick_${name} INTERFACE)
    target_include_directories(stonewick_${name} INTERFACE ${root})
    target_link_libraries(stonewick_${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# stonewick_test(NAME SOURCES... [LIBS libs...] [DISPLAY])
#   A GoogleTest binary in build/tests, each of its tests registered with CTest.
#   DISPLAY marks tests that open a real window: they get the label "display"
#   and need an X display (scripts/test starts Xvfb for them).
function(stonewick_test name)
  cmake_parse_arguments(T "DISPLAY" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_compile_definitions(${name} PRIVATE
    STONEWICK_BIN_DIR="${CMAKE_BINARY_DIR}/bin" STONEWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} stonewick_test_support GTest::gtest GTest::gtest_main)
  set(labels headless)
  set(extra "")
  if(T_DISPLAY)
    set(labels display)
    # One at a time: a game that grabs the pointer turns its view by whatever
    # another window's pointer warps do, so windows must not share the display.
    set(extra RESOURCE_LOCK x_display)
    # Mesa's driver is unloaded at exit and leaves allocations LeakSanitizer
    # cannot attribute; address and UB checks stay on for these tests.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/display_sanitizer.cpp)
  endif()
  if(WIN32)
    # Cross-built: one CTest test per binary, run through Wine (the emulator).
    # The slowest takes under a minute on two cores; one that hangs says so soon.
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES LABELS ${labels} TIMEOUT 300)
    return()
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${labels} TIMEOUT 600 ${extra})
endfunction()

# stonewick_tool(NAME SOURCES... [LIBS libs...]): a program shipped in build/bin.
function(stonewick_tool name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_compile_definitions(${name} PRIVATE
    STONEWICK_BIN_DIR="${CMAKE_BINARY_DIR}/bin" STONEWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${T_LIBS})
endfunction()

# stonewick_test_folder(FOLDER LIBS libs...): every *_test.cpp in the calling
# folder becomes part of test_FOLDER; every *_display_test.cpp of
# test_FOLDER_display, whose tests open real windows.
function(stonewick_test_folder folder)
  cmake_parse_arguments(T "" "" "LIBS;DISPLAY_LIBS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB display CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_display_test.cpp)
  set(headless ${all})
  if(display)
    list(REMOVE_ITEM headless ${display})
  endif()
  if(WIN32)
    # The Windows build runs the headless suites; files that drive POSIX-only
    # machinery are named in the folder's STONEWICK_POSIX_ONLY_TESTS.
    set(display "")
    foreach(f ${STONEWICK_POSIX_ONLY_TESTS})
      list(REMOVE_ITEM headless ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
  endif()
  if(headless)
    stonewick_test(test_${folder} ${headless} LIBS ${T_LIBS})
  endif()
  if(display)
    stonewick_test(test_${folder}_display ${display} LIBS ${T_LIBS} ${T_DISPLAY_LIBS} DISPLAY)
  endif()
endfunction()
