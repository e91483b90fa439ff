# The libFuzzer entry points are not part of the replay tests, which have GoogleTest's main.
get_target_property(pellix_fuzz_replay_sources ${target} SOURCES)
list(FILTER pellix_fuzz_replay_sources EXCLUDE REGEX "/libfuzzer/")
set_target_properties(${target} PROPERTIES SOURCES "${pellix_fuzz_replay_sources}")
target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/fuzz")
target_compile_definitions(${target} PRIVATE PELLIX_FUZZ_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus")

# The fuzzer itself (clang only, -DPELLIX_FUZZ=ON): a bounded run from the seed corpus.
if(PELLIX_FUZZ)
    set(PELLIX_FUZZ_SECONDS 60 CACHE STRING "How long the fuzz test runs the fuzzer")
    add_executable(pellix_fuzz
        "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/libfuzzer/PellixFuzzTarget.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/PellixFuzzInputs.cpp")
    target_include_directories(pellix_fuzz PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/fuzz")
    target_link_libraries(pellix_fuzz PRIVATE Pellix pellix_fuzz_coverage)
    target_compile_options(pellix_fuzz PRIVATE -Wall -Wextra)
    target_link_options(pellix_fuzz PRIVATE -fsanitize=fuzzer)
    add_dependencies(pellix_tests pellix_fuzz)

    add_test(NAME fuzz.StateChunkPresetsMetadataFavourites
        COMMAND "${CMAKE_COMMAND}"
            -DFUZZER=$<TARGET_FILE:pellix_fuzz>
            -DSEEDS=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz-run
            -DSECONDS=${PELLIX_FUZZ_SECONDS}
            -P "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/RunFuzzer.cmake")
    set_tests_properties(fuzz.StateChunkPresetsMetadataFavourites PROPERTIES
        LABELS fuzz
        TIMEOUT 600
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1")
endif()
