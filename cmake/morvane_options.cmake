# Shared compile settings for the project's own targets.
#
# Fused multiply-add and fast-math would change the bits of the deterministic
# mathematics between machines, so they stay off everywhere.
add_compile_options(-ffp-contract=off -fno-fast-math)

if(MORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(morvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror=return-type)
endfunction()

# Adds a GoogleTest executable whose tests CTest runs with the given label.
function(morvane_add_test name label)
  add_executable(${name} ${ARGN})
  morvane_warnings(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()
