# The Windows build brings its own GoogleTest (VelmoraWindows.cmake).
if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# velmora_add_test_folder(NAME): builds tests/NAME/*.cpp into the program
# NAME_tests with the shared test support and registers every GoogleTest case
# with CTest. A CMakeLists.txt in the folder, if present, is added too, for
# tests that are not GoogleTest cases (scripts, fuzz runs).
function(velmora_add_test_folder name)
    set(folder "${PROJECT_SOURCE_DIR}/tests/${name}")
    file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    foreach(excluded IN LISTS VELMORA_PLATFORM_EXCLUDED_TEST_SOURCES)
        list(FILTER sources EXCLUDE REGEX "/${excluded}$")
    endforeach()
    if(sources)
        set(target ${name}_tests)
        add_executable(${target} ${sources})
        target_link_libraries(${target} PRIVATE velmora_test_support)
        target_compile_options(${target} PRIVATE -Wall -Wextra)
        if(CMAKE_CROSSCOMPILING)
            # Under an emulator (Wine) each start costs about a second, so
            # the program runs once, all its cases in one process.
            add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
            set_tests_properties(${target} PROPERTIES LABELS ${name} TIMEOUT 900)
        else()
            gtest_discover_tests(${target}
                DISCOVERY_MODE PRE_TEST
                DISCOVERY_TIMEOUT 120
                PROPERTIES LABELS ${name} TIMEOUT 600)
        endif()
    endif()
    if(EXISTS "${folder}/CMakeLists.txt")
        add_subdirectory("${folder}" "${CMAKE_CURRENT_BINARY_DIR}/${name}_extra")
    endif()
endfunction()
