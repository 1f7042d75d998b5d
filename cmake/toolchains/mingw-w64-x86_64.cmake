# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (POSIX threads,
# so std::thread works). The codec and image libraries that Debian ships
# only for Linux are built static for MinGW by scripts/build-windows.sh into
# a prefix named by VELMORA_WINDOWS_DEPS (a cache entry or the environment);
# they and the MinGW sysroot are searched for libraries, headers and
# packages, never for programs, which must run on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(velmora_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${velmora_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${velmora_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${velmora_mingw}-windres)
set(CMAKE_AR ${velmora_mingw}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${velmora_mingw}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

if(NOT DEFINED VELMORA_WINDOWS_DEPS AND DEFINED ENV{VELMORA_WINDOWS_DEPS})
    set(VELMORA_WINDOWS_DEPS "$ENV{VELMORA_WINDOWS_DEPS}")
endif()
# try_compile projects read this file again; hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${velmora_mingw})
if(VELMORA_WINDOWS_DEPS)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${VELMORA_WINDOWS_DEPS}")
    set(ENV{PKG_CONFIG_LIBDIR} "${VELMORA_WINDOWS_DEPS}/lib/pkgconfig:/usr/${velmora_mingw}/lib/pkgconfig")
else()
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/${velmora_mingw}/lib/pkgconfig")
endif()
# pkg-config must not hand out the host's folders either.
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No MinGW runtime DLL travels with the programs: every link is static, so a
# binary imports system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
