# A small library of tools/ that compiles against JUCE's module headers
# only: its users bring JUCE's compiled modules (JUCE_MODULE and what it
# builds on) and name the library before the one that holds them, so that
# the linker meets its needs first and JUCE is never compiled twice into one
# program. Users include "<NAME>/<header>" and reach nothing else of tools/.
#
# velmora_add_tool_library(TARGET NAME JUCE_MODULE SOURCES...)
function(velmora_add_tool_library target name juce_module)
    add_library(${target} STATIC ${ARGN})

    set(include_root "${CMAKE_CURRENT_BINARY_DIR}/include")
    file(MAKE_DIRECTORY "${include_root}")
    if(NOT IS_SYMLINK "${include_root}/${name}")
        file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${include_root}/${name}" SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC "${include_root}")

    # The module's own folders and definitions, plus the two settings every
    # JUCE program of this project is given (no global settings header; DEBUG
    # in a Debug build, as JUCE's CMake sets it), so that JUCE's inline code
    # reads the same here as in the library's users.
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:juce::${juce_module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:juce::${juce_module},INTERFACE_COMPILE_DEFINITIONS>
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_config_flags)
endfunction()
