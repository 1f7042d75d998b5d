# Runs one fuzzer for a bounded time as a CTest test:
#   cmake -DFUZZER=<binary> -DWORK=<folder> [-DSEEDS=<folder|folder>] [-DDICT=<file>] [-DRUNS=n] [-DSECONDS=n] -P RunFuzzer.cmake
# New inputs go into WORK (inside the build folder); the seed folders are only read.
if(NOT EXISTS "${FUZZER}")
    message(FATAL_ERROR "Fuzzer not built: ${FUZZER}")
endif()
if(NOT RUNS)
    set(RUNS 200000)
endif()
if(NOT SECONDS)
    set(SECONDS 60)
endif()

file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")

set(corpora "${WORK}/corpus")
string(REPLACE "|" ";" seed_folders "${SEEDS}")
foreach(folder IN LISTS seed_folders)
    if(IS_DIRECTORY "${folder}")
        list(APPEND corpora "${folder}")
    endif()
endforeach()

# -reload=0: this run is the only writer of its corpus, so re-reading the
# folders every second (libFuzzer's default, for jobs sharing a corpus) would
# only take time from the inputs.
set(options -runs=${RUNS} -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=10 -max_len=65536 -reload=0
            -print_final_stats=1 "-artifact_prefix=${WORK}/artifacts/")
if(DICT AND EXISTS "${DICT}")
    list(APPEND options "-dict=${DICT}")
endif()

execute_process(COMMAND "${FUZZER}" ${options} ${corpora}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed (${result}); the failing input is in ${WORK}/artifacts")
endif()
