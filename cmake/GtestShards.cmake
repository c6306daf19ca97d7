# GoogleTest executables as CTest tests.
#
#   toolchain_gtest(TARGET [SHARDS n] [COST seconds] [ENVIRONMENT VAR=VALUE...])
#
# registers TARGET as n tests (default 1), TARGET.0 .. TARGET.n-1 (TARGET alone for one), each
# running its share of the cases in one process (GTEST_SHARD_INDEX of GTEST_TOTAL_SHARDS): a
# sanitized process per case costs more than most cases do. COST, the rough seconds one shard takes
# in CI, is CTest's COST: a fresh clone has no timings yet, and ctest starts the tests of highest
# cost first, so that a long test does not start last and leave the other cores idle. A failed case shows in its shard's
# output (ctest --output-on-failure); the executable runs one case with --gtest_filter=Suite.Case.
# GoogleTest's own temporary files (captured output, death tests) go to the build tree's
# Testing/Temporary instead of /tmp (TEST_TMPDIR), and every test sees the rotation of the sampled
# matrices (TOOLCHAIN_TEST_ROTATION, tests/support/test_matrix.h); ENVIRONMENT adds variables.

# The sampled test matrices (which optimisation level a program runs at in CI, ...) rotate with the
# day of the year at configure time unless a rotation is given: over the days every cell runs.
# scripts/test-full.sh runs every cell at once.
if(NOT DEFINED TOOLCHAIN_ROTATION)
  string(TIMESTAMP TOOLCHAIN_ROTATION "%j" UTC)
  math(EXPR TOOLCHAIN_ROTATION "${TOOLCHAIN_ROTATION} + 0")
endif()
message(STATUS "Rotation of the sampled tests: ${TOOLCHAIN_ROTATION} (-DTOOLCHAIN_ROTATION=${TOOLCHAIN_ROTATION} repeats it)")
set(TOOLCHAIN_TEST_ENVIRONMENT "TEST_TMPDIR=${CMAKE_BINARY_DIR}/Testing/Temporary/"
    "TOOLCHAIN_TEST_ROTATION=${TOOLCHAIN_ROTATION}")

# AddressSanitizer's leak check at the exit of the sanitized programs that the end-to-end, program
# and script tests start (tamsk, fennic, jvAsm, ... thousands of runs, the check a good part of
# each): off unless TOOLCHAIN_TOOL_LEAK_CHECK is on (scripts/test-full.sh turns it on, CI leaves it
# off). The unit tests' own processes, which run the libraries in-process, keep it in every build.
option(TOOLCHAIN_TOOL_LEAK_CHECK "Leak-check the programs that the tests start" OFF)
set(TOOLCHAIN_TOOL_TEST_ENVIRONMENT)
if(NOT TOOLCHAIN_TOOL_LEAK_CHECK)
  set(TOOLCHAIN_TOOL_TEST_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# toolchain_tool_tests([TEST...]): the tests named, or else every test the calling folder has
# registered so far, start the sanitized programs and get TOOLCHAIN_TOOL_TEST_ENVIRONMENT.
function(toolchain_tool_tests)
  set(tests ${ARGN})
  if(NOT tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
  endif()
  if(tests AND TOOLCHAIN_TOOL_TEST_ENVIRONMENT)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT ${TOOLCHAIN_TOOL_TEST_ENVIRONMENT})
  endif()
endfunction()

function(toolchain_gtest target)
  cmake_parse_arguments(GT "" "SHARDS;COST" "ENVIRONMENT" ${ARGN})
  # The executable's sources are compiled as one translation unit: CI compiles GoogleTest's and the
  # standard library's headers once per executable instead of once per file. A file whose
  # anonymous-namespace helpers share names with another file's is compiled on its own
  # (SKIP_UNITY_BUILD_INCLUSION, set beside the target).
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  if(NOT GT_SHARDS)
    set(GT_SHARDS 1)
  endif()
  math(EXPR last "${GT_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(name ${target})
    if(GT_SHARDS GREATER 1)
      set(name ${target}.${index})
    endif()
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "GTEST_TOTAL_SHARDS=${GT_SHARDS};GTEST_SHARD_INDEX=${index};${TOOLCHAIN_TEST_ENVIRONMENT}")
    if(GT_ENVIRONMENT)
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${GT_ENVIRONMENT})
    endif()
    if(GT_COST)
      set_tests_properties(${name} PROPERTIES COST ${GT_COST})
    endif()
  endforeach()
endfunction()
