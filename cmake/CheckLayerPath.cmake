# Proves a layer's include path reaches its own folders and nothing above
# them: one line that includes ALLOWED must compile against the layer's
# include folders and definitions, and each line that includes one of
# FORBIDDEN must fail because the file cannot be found. Run in script mode:
#   cmake -DCOMPILER=<c++> -DSETTINGS=<file> -DALLOWED=<header>
#         -DFORBIDDEN=<h1|h2|...> -DWORK=<folder> -P CheckLayerPath.cmake
# SETTINGS holds the layer's include folders, one a line, then a line
# "--", then its definitions, one a line (the build writes it).

file(STRINGS "${SETTINGS}" lines)
set(flags)
set(in_definitions FALSE)
foreach(line IN LISTS lines)
    if(line STREQUAL "--")
        set(in_definitions TRUE)
    elseif(in_definitions)
        list(APPEND flags "-D${line}")
    elseif(NOT line STREQUAL "")
        list(APPEND flags "-I${line}")
    endif()
endforeach()

file(MAKE_DIRECTORY "${WORK}")

function(compile_include header result_var output_var)
    set(source "${WORK}/includes.cpp")
    file(WRITE "${source}" "#include \"${header}\"\n")
    execute_process(
        COMMAND "${COMPILER}" -std=c++17 -fsyntax-only ${flags} "${source}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    set(${result_var} "${result}" PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

compile_include("${ALLOWED}" result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The layer's own header ${ALLOWED} does not compile on its include path:\n${output}")
endif()

string(REPLACE "|" ";" forbidden "${FORBIDDEN}")
foreach(header IN LISTS forbidden)
    compile_include("${header}" result output)
    if(result EQUAL 0)
        message(FATAL_ERROR "The layer can include ${header}, from a layer above it")
    endif()
    if(NOT output MATCHES "No such file or directory|file not found")
        message(FATAL_ERROR "Including ${header} failed, but not because it is out of reach:\n${output}")
    endif()
endforeach()

message(STATUS "${ALLOWED} compiles; ${FORBIDDEN} are out of reach")
