# vennick_add_test(<name> SOURCES ... [LINKS ...] [ENGINES sqlite postgresql mariadb]
#                  [TIMEOUT seconds])
# One Qt Test executable. Without ENGINES it runs once; with ENGINES it is
# registered once per engine as <name>_<engine>, labelled with the engine and
# given VENNICK_TEST_ENGINE so that the fixture opens that engine's database.
# Every test runs offscreen with its own scratch folders (see testsupport).
set(VENNICK_TEST_SCRATCH "${CMAKE_BINARY_DIR}/test-scratch" CACHE PATH
    "Folder below which each test gets its own data root and config folders")

function(vennick_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LINKS;ENGINES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE testsupport Qt6::Test ${ARG_LINKS})
  set(env
      "QT_QPA_PLATFORM=offscreen"
      "VENNICK_TEST_SCRATCH=${VENNICK_TEST_SCRATCH}"
      "VENNICK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      "VENNICK_BUILD_DIR=${CMAKE_BINARY_DIR}"
      ${VENNICK_SANITIZE_ENV})
  if(ARG_ENGINES)
    foreach(engine IN LISTS ARG_ENGINES)
      add_test(NAME ${name}_${engine} COMMAND ${name})
      set_tests_properties(${name}_${engine} PROPERTIES
        LABELS "${engine}"
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${env};VENNICK_TEST_ENGINE=${engine}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "${env}")
  endif()
endfunction()
