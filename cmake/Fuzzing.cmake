# Fuzz targets (libFuzzer). They fuzz in the clang build that scripts/fuzz.sh configures with
# -DTOOLCHAIN_FUZZ=ON; a build with tests replays their seeds instead (cmake/fuzz_replay.cpp, the
# CTest tests fuzz.NAME); a build without either ignores them.
#
#   toolchain_add_fuzzer(NAME SOURCES a.cpp ... LIBS lib ... SEEDS folder|file ... [SHARDS n] [COST s])
#
# adds the fuzzer NAME and records it, with its seed folders, in fuzzers.txt of the build folder,
# one line "NAME<TAB>binary<TAB>seed folder<TAB>..." for scripts/fuzz.sh to run. libFuzzer takes
# only folders as corpora: seed files (a shipped data file) are copied into the folder
# <build>/NAME_seeds, which the line names instead; a seed that does not exist stops the
# configuration. In a test build
# the replay of a long seed corpus runs as SHARDS tests fuzz.NAME.0 .. (fuzz.NAME alone for one),
# each replaying its share of the inputs, with the CTest COST given (cmake/GtestShards.cmake).

set(TOOLCHAIN_FUZZ_MANIFEST ${CMAKE_BINARY_DIR}/fuzzers.txt)
if(TOOLCHAIN_FUZZ)
  file(WRITE ${TOOLCHAIN_FUZZ_MANIFEST} "")
endif()

function(toolchain_add_fuzzer name)
  cmake_parse_arguments(FUZZ "" "SHARDS;COST" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT TOOLCHAIN_FUZZ)
    if(TOOLCHAIN_TESTS)
      add_executable(${name} ${FUZZ_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay.cpp)
      target_link_libraries(${name} PRIVATE ${FUZZ_LIBS})
      if(NOT FUZZ_SHARDS)
        set(FUZZ_SHARDS 1)
      endif()
      math(EXPR last "${FUZZ_SHARDS} - 1")
      foreach(index RANGE ${last})
        set(test fuzz.${name})
        if(FUZZ_SHARDS GREATER 1)
          set(test fuzz.${name}.${index})
        endif()
        add_test(NAME ${test} COMMAND ${name} ${FUZZ_SEEDS})
        set_tests_properties(${test} PROPERTIES ENVIRONMENT
          "FUZZ_REPLAY_TOTAL_SHARDS=${FUZZ_SHARDS};FUZZ_REPLAY_SHARD_INDEX=${index}")
        if(FUZZ_COST)
          set_tests_properties(${test} PROPERTIES COST ${FUZZ_COST})
        endif()
      endforeach()
    endif()
    return()
  endif()
  add_executable(${name} ${FUZZ_SOURCES})
  target_link_libraries(${name} PRIVATE ${FUZZ_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(line "${name}\t${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set(file_seeds ${CMAKE_CURRENT_BINARY_DIR}/${name}_seeds)
  file(REMOVE_RECURSE ${file_seeds})
  set(has_file_seeds OFF)
  foreach(seed ${FUZZ_SEEDS})
    if(IS_DIRECTORY ${seed})
      string(APPEND line "\t${seed}")
    elseif(EXISTS ${seed})
      file(COPY ${seed} DESTINATION ${file_seeds})
      set(has_file_seeds ON)
    else()
      message(FATAL_ERROR "${name}: the seed ${seed} does not exist")
    endif()
  endforeach()
  if(has_file_seeds)
    string(APPEND line "\t${file_seeds}")
  endif()
  file(APPEND ${TOOLCHAIN_FUZZ_MANIFEST} "${line}\n")
endfunction()
