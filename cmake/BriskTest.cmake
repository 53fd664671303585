# brisk_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; its cases are discovered by ctest when the tests run.
include(GoogleTest)

# The test executables of threaded code: the loader thread, the trace writer, the timer
# axis and threads, TSwitchList, the network and logic threads, the HTTP request thread
# and the downloaders, the script host (its lock and its thread hand-over), the updater's
# status block, speed test and flow, the tables (rows made on first use). A BRISK_TSAN
# build makes only these.
set(BRISK_THREADED_TESTS
  test_bcl_core
  test_bcl_runtime
  test_bcl_resource
  test_bcl_tables
  test_bcl_network
  test_render_resource
  test_game_download
  test_script_modules_http
  test_script_host
  test_script_threads
  test_update_basics
  test_update_flow
  test_startup
  test_startup_client
)

# brisk_add_test(<name> [CHECK_SCRIPT_LEAKS] [JVM] SOURCES ... LIBS ...)
# CHECK_SCRIPT_LEAKS: leaks of what the executable's scripts make are reported too. The
# interpreter is never finalized, so tests/lsan.supp drops every leak whose stack passes
# through it (its frames stop the fast unwinder); these tests unwind fully (slower) and
# drop only what the interpreter allocates while it starts and imports (lsan-script.supp).
# JVM: the executable starts a Java VM (tests/support/JavaTestVm.h); HotSpot handles
# SIGSEGV itself, so AddressSanitizer leaves that signal to it.
function(brisk_add_test name)
  cmake_parse_arguments(ARG "JVM;CHECK_SCRIPT_LEAKS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(BRISK_TSAN AND NOT name IN_LIST BRISK_THREADED_TESTS)
    # Defined for the folder's own settings, but neither built nor run.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  set(_env_mod "BRISK_TEST_TMP=set:${CMAKE_CURRENT_BINARY_DIR}/tmp")
  if(ARG_CHECK_SCRIPT_LEAKS)
    list(APPEND _env_mod "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0:malloc_context_size=64"
                         "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-script.supp")
  endif()
  if(ARG_JVM)
    target_link_libraries(${name} PRIVATE brisk_platform_jvm)
    list(APPEND _env_mod "ASAN_OPTIONS=string_append::handle_segv=0:allow_user_segv_handler=1")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "BRISK_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "${_env_mod}")
endfunction()

# Adds every child folder of the current test folder that has a CMakeLists.txt.
function(brisk_add_test_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(NOT child STREQUAL "fuzz" AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
