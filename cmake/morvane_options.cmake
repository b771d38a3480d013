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
# SEPARATE names test sources compiled alone rather than in a group (see below).
function(morvane_add_test name label)
  cmake_parse_arguments(PARSE_ARGV 2 arg "NO_MAIN" "" "SEPARATE")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  morvane_warnings(${name})
  morvane_group_sources(${name} TESTS SEPARATE ${arg_SEPARATE})
  # Line tables are enough for a failing test's stack trace and take about a third less to
  # compile than full debug information; the debug preset keeps it all for stepping through.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" OR MORVANE_SANITIZE)
    target_compile_options(${name} PRIVATE -g1)
  endif()
  # A group's assembly runs to hundreds of megabytes: pass it on in memory, not through /tmp.
  target_compile_options(${name} PRIVATE -pipe)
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

# Compiles a target's sources a folder at a time: each group of files becomes one translation
# unit, so the standard, Qt, JSON and our own headers, and the inline code they instantiate, are
# compiled once per group instead of once per file. Folders of one or two files share a group. A
# group of more than MORVANE_GROUP_SIZE files is split by a hash of each file's name, so that
# adding a file seldom moves another into a different unit. A file that defines a helper under a
# name that another file of its group also uses cannot share a unit with it: name it in SEPARATE
# (relative to the target's source folder) to compile it alone. With TESTS only the *_test.cpp
# files are grouped, and MORVANE_GROUP_TESTS decides; else MORVANE_GROUP_SOURCES.
option(MORVANE_GROUP_TESTS "Compile the tests' sources in groups, one unit per group" ON)
option(MORVANE_GROUP_SOURCES "Compile the libraries' sources in groups, one unit per group" ON)
set(MORVANE_GROUP_SIZE 8 CACHE STRING "Most files compiled as one unit")
function(morvane_group_sources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TESTS" "" "SEPARATE")
  if(arg_TESTS)
    set(enabled ${MORVANE_GROUP_TESTS})
    set(pattern "_test\\.cpp$")
  else()
    set(enabled ${MORVANE_GROUP_SOURCES})
    set(pattern "\\.cpp$")
  endif()
  if(NOT enabled)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  set(paths)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${base}" OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${base}" OUTPUT_VARIABLE relative)
    if(relative MATCHES "${pattern}" AND NOT relative IN_LIST arg_SEPARATE)
      cmake_path(GET relative PARENT_PATH folder)
      string(MAKE_C_IDENTIFIER "group_${folder}" group)
      list(APPEND paths "${path}")
      set(group_of_${path} ${group})
      list(APPEND ${group}_files "${path}")
    endif()
  endforeach()
  foreach(path IN LISTS paths)
    set(group ${group_of_${path}})
    list(LENGTH ${group}_files count)
    if(count LESS 3)
      set(group group_small_folders)
      list(APPEND group_small_folders_files "${path}")
      set(group_of_${path} ${group})
    endif()
  endforeach()
  foreach(path IN LISTS paths)
    set(group ${group_of_${path}})
    list(REMOVE_DUPLICATES ${group}_files)
    list(LENGTH ${group}_files count)
    math(EXPR parts "(${count} + ${MORVANE_GROUP_SIZE} - 1) / ${MORVANE_GROUP_SIZE}")
    cmake_path(GET path FILENAME name)
    string(MD5 hash "${name}")
    string(SUBSTRING "${hash}" 0 6 hash)
    math(EXPR part "0x${hash} % ${parts}")
    set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
                                PROPERTIES UNITY_GROUP "${group}_${part}")
  endforeach()
endfunction()
