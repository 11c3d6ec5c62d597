# VENNICK_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer over the
# whole tree (a separate build tree; `make test-sanitize`). Undefined
# behaviour halts the program like an address fault does, so a test that
# meets either fails.
option(VENNICK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VENNICK_SANITIZE)
  set(VENNICK_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${VENNICK_SANITIZE_FLAGS})
  add_link_options(${VENNICK_SANITIZE_FLAGS})
  # Given to every test (see VennickTest.cmake): leaks are faults, apart from
  # those that cmake/lsan.supp lists in system libraries.
  set(VENNICK_SANITIZE_ENV
      "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
endif()
