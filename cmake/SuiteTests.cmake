# One CTest test per GoogleTest suite instead of one per test case (PELLIX_TEST_PER_SUITE).
# Under a sanitizer every test process pays about half a second to load, map its shadow memory and
# start the framework before its first line runs; with over a thousand cases that start-up alone
# costs a slow machine many minutes. The sanitizer tree therefore runs each suite's cases in one
# process, in the suite's own order; the Release tree keeps one process per case, so a case that
# depends on running alone still shows there.
#
# The suites are listed when CTest starts (as gtest_discover_tests does before each test run), so
# the listing sees the same environment and display as the tests.

set(PELLIX_SUITE_LISTER "${CMAKE_CURRENT_LIST_DIR}/SuiteTestsList.cmake")

# pellix_add_suite_tests(<target> LABELS <labels...> [RESOURCE_LOCK <name>] [TIMEOUT <seconds>])
function(pellix_add_suite_tests target)
    cmake_parse_arguments(arg "" "RESOURCE_LOCK;TIMEOUT" "LABELS" ${ARGN})
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 1800)
    endif()
    set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT
"set(PELLIX_SUITE_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(PELLIX_SUITE_TESTS_FILE [==[${tests_file}]==])
set(PELLIX_SUITE_LABELS [==[${arg_LABELS}]==])
set(PELLIX_SUITE_RESOURCE_LOCK [==[${arg_RESOURCE_LOCK}]==])
set(PELLIX_SUITE_TIMEOUT [==[${arg_TIMEOUT}]==])
include([==[${PELLIX_SUITE_LISTER}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
