# The engine (banks/ and voice/) and the instrument above it sit below the
# processor, the window and the download: none of their files may include
# from those folders, so that they can be built, tested and fuzzed (and the
# instrument driven offline) without them. Run in script mode:
#   cmake -DVELMORA_ROOT=<source folder> -P CheckEngineIncludes.cmake
# and included by the build, which then refuses to configure a tree that
# breaks the rule.

function(velmora_check_engine_includes root)
    set(offences)
    foreach(folder IN ITEMS banks voice instrument)
        file(GLOB engine_files "${root}/${folder}/*.h" "${root}/${folder}/*.cpp")
        foreach(file IN LISTS engine_files)
            file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(\\.\\./)*(download|editor|processor)/")
            foreach(line IN LISTS includes)
                file(RELATIVE_PATH name "${root}" "${file}")
                list(APPEND offences "${name}: ${line}")
            endforeach()
        endforeach()
    endforeach()
    if(offences)
        list(JOIN offences "\n  " text)
        message(FATAL_ERROR "The engine includes from the layers above it:\n  ${text}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED VELMORA_ROOT)
    velmora_check_engine_includes("${VELMORA_ROOT}")
    message(STATUS "The engine includes nothing from download/, editor/ or processor/")
endif()
