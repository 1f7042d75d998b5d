# The layers below the plug-in's shared code, each a static library of its
# own: velmora_platform (platform/, the only code that knows which OS it runs
# on), velmora_language (language/: the texts), velmora_engine (banks/ and
# voice/: the instrument model, the readers and the voices) and
# velmora_download (download/: fetching and installing banks), each built on
# the layers named below it and on nothing above it.
#
# JUCE's module sources are compiled exactly once per binary, into the
# library named as `juce_code`: in the plug-in build that is the shared-code
# library juce_add_plugin makes (its wrappers need the modules there). A
# layer compiles against the same JUCE headers and settings, and takes the
# compiled modules from that library when a program is linked. Linking JUCE's
# module targets here instead would compile the modules a second time into
# every binary. The two static libraries name each other, which CMake allows
# for static libraries: the shared code uses the layer, the layer uses the
# JUCE code compiled in the shared code.
#
# A layer sees only its own folders and the ones below it: its include path
# is a folder of links to exactly those folders, never the project root, so a
# layer source that includes from a layer above it (or from processor/ or
# editor/) does not compile. Every header of a layer is also compiled on its
# own against that path and with the layer's own definitions
# (velmora_<layer>_headers), which proves it includes what it uses and
# nothing above it.

# velmora_add_layer(TARGET JUCE_CODE FOLDERS <own folders> [BELOW <layers>]
#                   [WITHOUT_HEADER_CHECK])
# The project root is VELMORA_ROOT when set (the fuzz build), else the
# project's own source folder.
function(velmora_add_layer target juce_code)
    cmake_parse_arguments(PARSE_ARGV 2 layer "WITHOUT_HEADER_CHECK" "" "FOLDERS;BELOW")

    set(root "${PROJECT_SOURCE_DIR}")
    if(DEFINED VELMORA_ROOT)
        get_filename_component(root "${VELMORA_ROOT}" ABSOLUTE)
    endif()

    set(sources)
    set(headers)
    foreach(folder IN LISTS layer_FOLDERS)
        file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS "${root}/${folder}/*.cpp")
        file(GLOB_RECURSE folder_headers CONFIGURE_DEPENDS "${root}/${folder}/*.h")
        list(APPEND sources ${folder_sources})
        list(APPEND headers ${folder_headers})
    endforeach()

    # The folders this layer may include from: its own, then those of the
    # layers below it.
    set(visible ${layer_FOLDERS})
    foreach(below IN LISTS layer_BELOW)
        get_target_property(below_folders ${below} VELMORA_LAYER_FOLDERS)
        list(APPEND visible ${below_folders})
    endforeach()
    list(REMOVE_DUPLICATES visible)

    set(include_root "${PROJECT_BINARY_DIR}/layers/${target}")
    file(MAKE_DIRECTORY "${include_root}")
    foreach(folder IN LISTS visible)
        if(NOT IS_SYMLINK "${include_root}/${folder}")
            file(CREATE_LINK "${root}/${folder}" "${include_root}/${folder}" SYMBOLIC)
        endif()
    endforeach()

    # JUCE's include folders and settings as the JUCE code sees them, less
    # the project root, the other layers' folders and the instrument's own
    # definitions.
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" root_pattern "${root}")
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" layers_pattern "${PROJECT_BINARY_DIR}/layers/")
    set(juce_includes "$<FILTER:$<TARGET_PROPERTY:${juce_code},INCLUDE_DIRECTORIES>,EXCLUDE,^(${root_pattern}|${layers_pattern}.*)$>")
    set(juce_definitions "$<FILTER:$<TARGET_PROPERTY:${juce_code},COMPILE_DEFINITIONS>,EXCLUDE,^VELMORA_>")

    add_library(${target} STATIC ${sources})
    set_target_properties(${target} PROPERTIES
        VELMORA_LAYER_FOLDERS "${visible}"
        POSITION_INDEPENDENT_CODE TRUE
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
    target_include_directories(${target} PUBLIC "${include_root}")
    target_include_directories(${target} PRIVATE ${juce_includes})
    target_compile_definitions(${target} PRIVATE ${juce_definitions})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
    target_link_libraries(${target}
        PUBLIC ${layer_BELOW}
        PRIVATE juce::juce_recommended_config_flags $<LINK_ONLY:${juce_code}>)

    # The layer's include folders and definitions, for the check that its
    # include path reaches nothing above it (CheckLayerPath.cmake).
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/layers/${target}_settings.txt"
        CONTENT "$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,\n>\n--\n$<JOIN:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,\n>\n")

    if(layer_WITHOUT_HEADER_CHECK)
        return()
    endif()

    # Each header alone, in a file of its own.
    set(header_checks)
    foreach(header IN LISTS headers)
        file(RELATIVE_PATH name "${root}" "${header}")
        string(MAKE_C_IDENTIFIER "${name}" stem)
        set(check "${PROJECT_BINARY_DIR}/layers/${target}_headers/${stem}.cpp")
        file(CONFIGURE OUTPUT "${check}" CONTENT "#include \"${name}\"\n")
        list(APPEND header_checks "${check}")
    endforeach()
    add_library(${target}_headers OBJECT ${header_checks})
    target_include_directories(${target}_headers PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}_headers PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${target}_headers PRIVATE -Wall -Wextra)
    target_link_libraries(${target}_headers PRIVATE juce::juce_recommended_config_flags)
endfunction()
