# Builds the fuzz targets (the separate clang project in this folder) with
# ExternalProject and registers one bounded CTest run per fuzzer, labelled
# "fuzz". Skipped when clang 14 is not installed.
#
# A fuzzer fuzz/<Name>Fuzz.cpp is seeded from fuzz/corpus/<Name>Fuzz/ when that
# folder exists, and from the output of fuzz/seeds/<Name>FuzzSeeds.cpp when
# that file exists (a program built here with the test support library, run
# before the fuzzer); fuzz/<Name>Fuzz.dict is its dictionary.
include_guard(GLOBAL)

if(DEFINED VELMORA_BUILD_FUZZERS AND NOT VELMORA_BUILD_FUZZERS)
    return()
endif()

find_program(VELMORA_FUZZ_CXX clang++-14)
find_program(VELMORA_FUZZ_CC clang-14)

if(NOT VELMORA_FUZZ_CXX OR NOT VELMORA_FUZZ_CC)
    message(STATUS "clang-14 not found: fuzz targets are not built")
    return()
endif()

include(ExternalProject)

set(fuzz_source_dir "${PROJECT_SOURCE_DIR}/fuzz")
set(fuzz_binary_dir "${PROJECT_BINARY_DIR}/fuzz")

set(fuzz_cmake_args
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DCMAKE_C_COMPILER=${VELMORA_FUZZ_CC}
    -DCMAKE_CXX_COMPILER=${VELMORA_FUZZ_CXX})
if(CCACHE_PROGRAM)
    list(APPEND fuzz_cmake_args
        -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM}
        -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()

# BUILD_ALWAYS: the sub-build decides itself what changed in the readers.
ExternalProject_Add(velmora_fuzzers
    SOURCE_DIR "${fuzz_source_dir}"
    BINARY_DIR "${fuzz_binary_dir}"
    CMAKE_ARGS ${fuzz_cmake_args}
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD TRUE)

file(GLOB fuzzer_sources CONFIGURE_DEPENDS "${fuzz_source_dir}/*Fuzz.cpp")
foreach(source IN LISTS fuzzer_sources)
    get_filename_component(name "${source}" NAME_WE)
    set(work "${PROJECT_BINARY_DIR}/fuzz-runs/${name}")
    set(seed_folders "${fuzz_source_dir}/corpus/${name}")

    set(seed_source "${fuzz_source_dir}/seeds/${name}Seeds.cpp")
    if(EXISTS "${seed_source}")
        set(seed_tool ${name}_seeds)
        set(generated "${work}/seeds")
        add_executable(${seed_tool} "${seed_source}")
        target_link_libraries(${seed_tool} PRIVATE velmora_test_support)
        add_test(NAME fuzz.${name}.seeds COMMAND ${seed_tool} "${generated}")
        set_tests_properties(fuzz.${name}.seeds PROPERTIES LABELS fuzz FIXTURES_SETUP ${name}_seeds)
        list(APPEND seed_folders "${generated}")
    endif()

    # A CMake list would split into separate arguments here.
    string(REPLACE ";" "|" seed_list "${seed_folders}")
    add_test(NAME fuzz.${name}
        COMMAND "${CMAKE_COMMAND}"
            "-DFUZZER=${fuzz_binary_dir}/${name}"
            "-DWORK=${work}"
            "-DSEEDS=${seed_list}"
            "-DDICT=${fuzz_source_dir}/${name}.dict"
            -P "${fuzz_source_dir}/RunFuzzer.cmake")
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
    if(EXISTS "${seed_source}")
        set_tests_properties(fuzz.${name} PROPERTIES FIXTURES_REQUIRED ${name}_seeds)
    endif()
endforeach()
