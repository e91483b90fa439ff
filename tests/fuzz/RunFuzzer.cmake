# Runs the fuzzer for SECONDS from the seed corpus, in a work folder of its own (new inputs,
# any crash input and the support folder the processor writes to), and reports how many inputs
# it ran. Fails when the fuzzer finds anything.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/support" "${WORK}/findings")
set(ENV{PELLIX_SUPPORT_DIR} "${WORK}/support")
set(ENV{PELLIX_API_URL} "")
set(ENV{PELLIX_EVENTS_URL} "")

execute_process(
    COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=4096 -max_len=16384
            -print_final_stats=1 -artifact_prefix=${WORK}/findings/ "${WORK}/corpus" "${SEEDS}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

string(REGEX MATCH "Done [0-9]+ runs in [0-9]+ second" done "${output}")
string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" executed "${output}")
message(STATUS "fuzzer: ${done}; ${executed}")

if(NOT result EQUAL 0)
    string(LENGTH "${output}" length)
    math(EXPR start "${length} - 6000")
    if(start LESS 0)
        set(start 0)
    endif()
    string(SUBSTRING "${output}" ${start} -1 tail)
    message(FATAL_ERROR "the fuzzer found a problem (exit ${result}); inputs in ${WORK}/findings\n${tail}")
endif()
