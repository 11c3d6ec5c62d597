# VENNICK_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer over the
# whole tree (a separate build tree; `make test-sanitize`). Undefined
# behaviour halts the program like an address fault does, so a test that
# meets either fails.
# VENNICK_SANITIZE_THREAD: ThreadSanitizer (another tree; `make
# test-thread`), for the tests of the code that works on threads: report/,
# charts/, data/, the updater, tessaly and the three report roads (the label
# and target `pruebas_hilos`).
option(VENNICK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VENNICK_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(VENNICK_SANITIZE AND VENNICK_SANITIZE_THREAD)
  message(FATAL_ERROR "VENNICK_SANITIZE and VENNICK_SANITIZE_THREAD need trees of their own")
endif()
if(VENNICK_SANITIZE)
  set(VENNICK_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${VENNICK_SANITIZE_FLAGS})
  add_link_options(${VENNICK_SANITIZE_FLAGS})
  # Given to every test (see VennickTest.cmake): leaks are faults, apart from
  # those that cmake/lsan.supp lists in system libraries; cmake/asan.supp
  # lists the interceptor reports from inside system libraries that are no
  # faults.
  set(VENNICK_SANITIZE_ENV
      "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/asan.supp"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
endif()
if(VENNICK_SANITIZE_THREAD)
  set(VENNICK_SANITIZE_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${VENNICK_SANITIZE_FLAGS})
  add_link_options(${VENNICK_SANITIZE_FLAGS})
  # A race report fails its test (exit code 66). Qt is not built with
  # ThreadSanitizer: its mutexes and semaphores are futexes the sanitizer
  # cannot see, so Qt's own hand-overs to its thread pools would read as
  # races; only the accesses of the instrumented code (ours) are judged
  # (ignore_noninstrumented_modules; `make test-thread` builds with it too,
  # as the build runs its picture generators). QProcess starts its children
  # with clone(CLONE_VM | CLONE_VFORK), which the sanitizer takes for a fork
  # of the test itself, after which it would refuse every new thread
  # (die_after_fork=0). cmake/tsan.supp names the races inside Qt that
  # remain, each with its reason.
  set(VENNICK_TSAN_OPTIONS "ignore_noninstrumented_modules=1:die_after_fork=0:halt_on_error=1:exitcode=66:second_deadlock_stack=1")
  set(VENNICK_SANITIZE_ENV
      "TSAN_OPTIONS=${VENNICK_TSAN_OPTIONS}:suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp:print_suppressions=0")
  add_custom_target(pruebas_hilos)
endif()
