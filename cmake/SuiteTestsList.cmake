# Read by CTest when it starts (see SuiteTests.cmake): lists the suites of one test executable,
# writes one test per suite into PELLIX_SUITE_TESTS_FILE when the executable is newer than that
# file, and includes it.

if(NOT EXISTS "${PELLIX_SUITE_EXECUTABLE}")
    get_filename_component(missing_name "${PELLIX_SUITE_EXECUTABLE}" NAME)
    add_test("${missing_name}_NOT_BUILT" "${missing_name}_NOT_BUILT")
    return()
endif()

if(NOT EXISTS "${PELLIX_SUITE_TESTS_FILE}" OR "${PELLIX_SUITE_EXECUTABLE}" IS_NEWER_THAN "${PELLIX_SUITE_TESTS_FILE}")
    execute_process(COMMAND "${PELLIX_SUITE_EXECUTABLE}" --gtest_list_tests
        OUTPUT_VARIABLE listing
        ERROR_VARIABLE listing_errors
        RESULT_VARIABLE listing_result
        TIMEOUT 120)
    if(NOT listing_result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${PELLIX_SUITE_EXECUTABLE} failed (${listing_result}):\n${listing}\n${listing_errors}")
    endif()

    set(properties "LABELS [==[${PELLIX_SUITE_LABELS}]==] TIMEOUT ${PELLIX_SUITE_TIMEOUT}")
    if(PELLIX_SUITE_RESOURCE_LOCK)
        string(APPEND properties " RESOURCE_LOCK ${PELLIX_SUITE_RESOURCE_LOCK}")
    endif()

    # A suite line is its name and a dot, at the start of the line, maybe followed by a comment
    # on its type parameter; the cases below it are indented.
    set(tests "")
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
            set(name "${CMAKE_MATCH_1}.*")
            string(APPEND tests
                "add_test([==[${name}]==] [==[${PELLIX_SUITE_EXECUTABLE}]==] [==[--gtest_filter=${name}]==])\n"
                "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
        endif()
    endforeach()
    file(WRITE "${PELLIX_SUITE_TESTS_FILE}" "${tests}")
endif()

include("${PELLIX_SUITE_TESTS_FILE}")
