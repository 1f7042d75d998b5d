# A layer's files include nothing from the folders above it, read from the
# sources themselves, so that a layer can be built, tested and fuzzed
# without what sits on top of it. The include paths already refuse such an
# include (VelmoraLayers.cmake); this names the offending line at configure
# time, before anything compiles. Run in script mode:
#   cmake -DVELMORA_ROOT=<source folder> [-DLAYER=<name>] -P CheckLayerIncludes.cmake
# and included by the build, which then refuses to configure a tree that
# breaks the rule.

# One rule a layer: its name, its folders, the folders above it.
set(VELMORA_LAYER_INCLUDE_RULES
    "language|language|banks,voice,instrument,download,processor,editor"
    "engine|banks,voice|instrument,language,download,processor,editor"
    "instrument|instrument|language,download,processor,editor"
    "download|download|banks,voice,instrument,processor,editor")

# The lines of FOLDERS' files (below ROOT, comma-separated) that include from
# one of the FORBIDDEN folders, each as "file: line", into OUT_VAR.
function(velmora_find_upward_includes root folders forbidden out_var)
    string(REPLACE "," ";" folders "${folders}")
    string(REPLACE "," "|" forbidden "${forbidden}")
    set(offences)
    foreach(folder IN LISTS folders)
        file(GLOB_RECURSE layer_files "${root}/${folder}/*.h" "${root}/${folder}/*.cpp")
        foreach(file IN LISTS layer_files)
            file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(\\.\\./)*(${forbidden})/")
            foreach(line IN LISTS includes)
                file(RELATIVE_PATH name "${root}" "${file}")
                list(APPEND offences "${name}: ${line}")
            endforeach()
        endforeach()
    endforeach()
    set(${out_var} "${offences}" PARENT_SCOPE)
endfunction()

# Checks the rule of the layer named ONLY, or of every layer when ONLY is
# empty; stops with the offending lines.
function(velmora_check_layer_includes root only)
    set(checked)
    foreach(rule IN LISTS VELMORA_LAYER_INCLUDE_RULES)
        string(REPLACE "|" ";" parts "${rule}")
        list(GET parts 0 layer)
        list(GET parts 1 folders)
        list(GET parts 2 forbidden)
        if(only AND NOT only STREQUAL layer)
            continue()
        endif()
        velmora_find_upward_includes("${root}" "${folders}" "${forbidden}" offences)
        if(offences)
            list(JOIN offences "\n  " text)
            message(FATAL_ERROR "The ${layer} layer includes from the folders above it (${forbidden}):\n  ${text}")
        endif()
        list(APPEND checked "${layer}")
    endforeach()
    if(NOT checked)
        message(FATAL_ERROR "No layer is named ${only}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED VELMORA_ROOT)
    velmora_check_layer_includes("${VELMORA_ROOT}" "${LAYER}")
    if(LAYER)
        message(STATUS "The ${LAYER} layer includes nothing from the folders above it")
    else()
        message(STATUS "No layer includes from the folders above it")
    endif()
endif()
