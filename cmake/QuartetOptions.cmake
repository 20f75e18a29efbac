# Build options shared by every module: warnings, sanitizers, and the library
# and test functions the modules are declared with.
option(QUARTET_WERROR "Treat warnings as errors" OFF)
option(QUARTET_BUILD_TESTS "Build the tests" ON)
option(QUARTET_BUILD_BENCH "Build the benchmarks" ON)
option(QUARTET_BUILD_PACKAGING "Build the manual pages and icons, and test the installation" ON)
set(QUARTET_SANITIZE "" CACHE STRING "Sanitizers to build with: 'address;undefined' or 'thread'")
option(QUARTET_FUZZ "Build the libFuzzer targets (clang); scripts/fuzz sets it" OFF)

# A compiler cache and a fast linker when present; the build works without them.
find_program(QUARTET_CCACHE ccache)
if(QUARTET_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${QUARTET_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QUARTET_CCACHE})
endif()
find_program(QUARTET_MOLD mold)
if(QUARTET_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

add_library(quartet_warnings INTERFACE)
target_compile_options(quartet_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wsuggest-override
  $<$<BOOL:${QUARTET_WERROR}>:-Werror>)

if(QUARTET_SANITIZE)
  list(JOIN QUARTET_SANITIZE "," _quartet_sanitizers)
  add_compile_options(-fsanitize=${_quartet_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_quartet_sanitizers})
  # Tests that loop over thousands of games run fewer of them under a sanitizer.
  add_compile_definitions(QUARTET_SANITIZED=1)
  # Asio's handlers use a thread fence, which GCC warns that ThreadSanitizer
  # does not model; the server's state is guarded by its strands and mutexes.
  if("thread" IN_LIST QUARTET_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
  # GCC's flow analysis sees through the sanitizers' checks and warns of
  # uninitialised values in the standard library (std::regex) that the
  # normal build proves initialised.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# A fuzzing build instruments all code for libFuzzer's coverage; only the
# pointer-overflow check can be passed over, by tests/fuzz/ubsan.supp, for the
# parse stack of rapidjson, and every other finding stops the run.
if(QUARTET_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUARTET_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  if(QUARTET_SANITIZE MATCHES "undefined")
    add_compile_options(-fsanitize-recover=pointer-overflow)
  endif()
endif()

# quartet_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library with its public headers in include/ of the current folder.
function(quartet_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE quartet_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# quartet_test(<name> SOURCES ... DEPS ... [TIMEOUT s] [LABELS ...] [THREADS])
# A set of GoogleTest cases, each registered with ctest under LABELS, with a
# timeout; THREADS marks cases that start threads, for the ThreadSanitizer
# build. <name> is an object library: the sets of one test folder that share
# their labels and THREADS link into one executable (one link instead of many),
# named <folder>[_<label>...][_threaded]_tests (the labels that the folder's
# name does not begin with); its TIMEOUT is the longest of theirs.
function(quartet_test name)
  cmake_parse_arguments(ARG "THREADS" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(exe ${folder})
  foreach(label ${ARG_LABELS})
    string(FIND ${folder} ${label} at)
    if(NOT at EQUAL 0)
      string(APPEND exe _${label})
    endif()
  endforeach()
  if(ARG_THREADS)
    string(APPEND exe _threaded)
  endif()
  string(APPEND exe _tests)

  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} GTest::gtest quartet_warnings Threads::Threads
                                       test_support_scale)
  if(NOT TARGET ${exe})
    add_executable(${exe})
    target_link_libraries(${exe} PRIVATE test_support_main)
    set_target_properties(${exe} PROPERTIES QUARTET_TEST_TIMEOUT ${ARG_TIMEOUT})
    set_property(GLOBAL APPEND PROPERTY QUARTET_TESTS ${exe})
    # Tests that start threads: the ThreadSanitizer build runs them.
    if(ARG_THREADS)
      set_property(GLOBAL APPEND PROPERTY QUARTET_THREADED_TESTS ${exe})
    endif()
    # Registered once the folder is read, when every set and timeout is known.
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL _quartet_discover_tests [[${exe}]] [[${ARG_LABELS}]])")
  endif()
  target_link_libraries(${exe} PRIVATE ${name})
  get_target_property(timeout ${exe} QUARTET_TEST_TIMEOUT)
  if(ARG_TIMEOUT GREATER timeout)
    set_target_properties(${exe} PROPERTIES QUARTET_TEST_TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

function(_quartet_discover_tests exe labels)
  get_target_property(timeout ${exe} QUARTET_TEST_TIMEOUT)
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${QUARTET_RESOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${timeout})
  # gtest_discover_tests passes each element of a list in PROPERTIES as an
  # argument of its own, so that only a list's first element would arrive:
  # the labels are set once the cases are known. The environment every case
  # needs is the test main's (tests/support/src/test_main.cpp).
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_labels.cmake)
  file(WRITE ${script} "if(DEFINED ${exe}_TESTS)\n"
                       "  set_tests_properties(\${${exe}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
                       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
