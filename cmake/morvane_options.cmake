# Shared compile settings for the project's own targets.
#
# Fused multiply-add and fast-math would change the bits of the deterministic
# mathematics between machines, so they stay off everywhere.
add_compile_options(-ffp-contract=off -fno-fast-math)

# libFuzzer builds (clang) instrument every library the fuzz targets reach. Undefined
# behaviour aborts, so that libFuzzer saves the input as a finding instead of printing and
# going on; optimised, whatever the build type, since a run's worth is its executions.
option(MORVANE_LIBFUZZER "Build the fuzz targets as libFuzzer programs (clang)" OFF)
if(MORVANE_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1 -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()

if(MORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(morvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror=return-type)
endfunction()

# Adds a GoogleTest executable that CTest runs in a few shards with the given label.
# One process per shard rather than per test: a sanitizer build starts slowly.
set(MORVANE_TEST_SHARDS 4 CACHE STRING "Shards each test binary is split into")
# With NO_MAIN the sources bring their own main (the app's tests start a QApplication first).
function(morvane_add_test name label)
  cmake_parse_arguments(PARSE_ARGV 2 arg "NO_MAIN" "" "")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  morvane_warnings(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  if(NOT arg_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  math(EXPR last "${MORVANE_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}.shard${shard} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}.shard${shard} PROPERTIES
      LABELS ${label}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${MORVANE_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()
