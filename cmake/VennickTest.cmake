# vennick_add_test(<name> SOURCES ... [LINKS ...] [ENGINES sqlite postgresql mariadb]
#                  [TIMEOUT seconds])
# One Qt Test executable. Without ENGINES it runs once; with ENGINES it is
# registered once per engine as <name>_<engine>, labelled with the engine and
# given VENNICK_TEST_ENGINE so that the fixture opens that engine's database.
# Every test runs offscreen with its own scratch folders (see testsupport).
# In a ThreadSanitizer tree the tests of report/ and charts/ (with their
# subfolders), of data/ (the server probe and waits), of the updater and of
# tessaly (their transfers and waits off the GUI thread) and the three
# report roads carry the label pruebas_hilos and are what the target
# pruebas_hilos builds.
set(VENNICK_TEST_SCRATCH "${CMAKE_BINARY_DIR}/test-scratch" CACHE PATH
    "Folder below which each test gets its own data root and config folders")

function(vennick_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LINKS;ENGINES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE testsupport Qt6::Test ${ARG_LINKS})
  set(labels)
  if(VENNICK_SANITIZE_THREAD)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    if(folder MATCHES "^(report/|charts/|data/tests$|programs/vennickupdate/|programs/tessaly/)" OR name MATCHES "^tst_informe(halvex|merovane|quintara)$")
      set(labels pruebas_hilos)
      add_dependencies(pruebas_hilos ${name})
    endif()
    # Everything runs several times slower there.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  set(env
      "QT_QPA_PLATFORM=offscreen"
      "VENNICK_TEST_SCRATCH=${VENNICK_TEST_SCRATCH}"
      "VENNICK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      "VENNICK_BUILD_DIR=${CMAKE_BINARY_DIR}"
      ${VENNICK_SANITIZE_ENV})
  if(ARG_ENGINES)
    foreach(engine IN LISTS ARG_ENGINES)
      add_test(NAME ${name}_${engine} COMMAND ${name})
      set(engine_labels ${engine} ${labels})
      set_tests_properties(${name}_${engine} PROPERTIES
        LABELS "${engine_labels}"
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${env};VENNICK_TEST_ENGINE=${engine}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "${env}")
    if(labels)
      set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    endif()
  endif()
endfunction()
