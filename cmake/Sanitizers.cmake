# Sanitizer flags as one interface target that every target of ours links.
add_library(pellix_sanitizers INTERFACE)
if(PELLIX_ASAN AND PELLIX_TSAN)
    message(FATAL_ERROR "PELLIX_ASAN and PELLIX_TSAN cannot be combined")
endif()
if(PELLIX_ASAN)
    target_compile_options(pellix_sanitizers INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(pellix_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(PELLIX_TSAN)
    target_compile_options(pellix_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(pellix_sanitizers INTERFACE -fsanitize=thread)
endif()
if(PELLIX_ASAN OR PELLIX_TSAN)
    # JUCE's module sources are compiled into our library, so they carry the flags too; JUCE's
    # own helper programs (the LV2 manifest writer) are compiled with them and must link them.
    add_compile_options($<$<BOOL:${PELLIX_ASAN}>:-fsanitize=address,undefined>
                        $<$<BOOL:${PELLIX_TSAN}>:-fsanitize=thread>)
    add_link_options($<$<BOOL:${PELLIX_ASAN}>:-fsanitize=address,undefined>
                     $<$<BOOL:${PELLIX_TSAN}>:-fsanitize=thread>)
endif()
add_library(pellix_fuzz_coverage INTERFACE)
# libFuzzer targets (clang only): the whole library is built with the fuzzer's coverage
# instrumentation, AddressSanitizer and UBSan; only the fuzz executables link libFuzzer itself.
# With PELLIX_ASAN as well, one tree serves both: the tests run under the same sanitizers and the
# fuzzer comes from the same objects.
if(PELLIX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "PELLIX_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
    endif()
    if(PELLIX_TSAN)
        message(FATAL_ERROR "PELLIX_FUZZ brings AddressSanitizer; leave PELLIX_TSAN off")
    endif()
    # The coverage the fuzzer steers by is needed in the code it drives only (the library and
    # the fuzz executable), not in the test sources.
    target_compile_options(pellix_fuzz_coverage INTERFACE -fsanitize=fuzzer-no-link)
    if(NOT PELLIX_ASAN)
        target_compile_options(pellix_sanitizers INTERFACE
            -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(pellix_sanitizers INTERFACE -fsanitize=address,undefined)
    endif()
endif()
