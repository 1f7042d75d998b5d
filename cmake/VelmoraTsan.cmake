# The torture program (velmora-torture: the processor, the instrument, the
# voices, a state thread and bank swaps, all at once) built a second time
# with ThreadSanitizer, in a build of its own (build/tsan) through
# ExternalProject, and run for a few seconds as the test
# torture.processor_threads (label "tsan"). Only that one program is built
# there: the instrument's library with it, nothing else.
include_guard(GLOBAL)

if(WIN32 OR VELMORA_TSAN OR VELMORA_SANITIZE)
    return()
endif()
option(VELMORA_BUILD_TSAN_TORTURE "Build and run the torture program under ThreadSanitizer" ON)
if(NOT VELMORA_BUILD_TSAN_TORTURE)
    return()
endif()

include(ExternalProject)

set(tsan_binary_dir "${PROJECT_BINARY_DIR}/tsan")
set(tsan_cmake_args
    -DCMAKE_BUILD_TYPE=Release
    -DVELMORA_TSAN=ON
    -DVELMORA_BUILD_FUZZERS=OFF
    -DVELMORA_BUILD_BENCHMARKS=OFF
    -DVELMORA_BUILD_VALIDATOR=OFF
    -DVELMORA_TEST_FOLDERS=torture)
if(CCACHE_PROGRAM)
    list(APPEND tsan_cmake_args -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM} -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()

# Make's own job server is shared with the main build; other generators get
# the sub-build's default.
if(CMAKE_GENERATOR MATCHES "Make")
    set(tsan_build_command "$(MAKE)" velmora-torture)
else()
    set(tsan_build_command "${CMAKE_COMMAND}" --build "${tsan_binary_dir}" --target velmora-torture)
endif()

# BUILD_ALWAYS: the sub-build decides itself what changed.
ExternalProject_Add(velmora_tsan_torture
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${tsan_binary_dir}"
    CMAKE_ARGS ${tsan_cmake_args}
    BUILD_COMMAND ${tsan_build_command}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    TEST_COMMAND "")

add_test(NAME torture.processor_threads
    COMMAND "${PROJECT_SOURCE_DIR}/tests/torture/run_torture.sh" ""
        "${tsan_binary_dir}/tests/torture_extra/velmora-torture" --torture-seconds 4)
set_tests_properties(torture.processor_threads PROPERTIES
    LABELS "torture;tsan"
    TIMEOUT 600
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/tests/torture/tsan.supp")
