# What the Windows build (MinGW-w64, cmake/toolchains/mingw-w64-x86_64.cmake)
# needs beyond the Linux one: the codecs and image libraries as static
# MinGW builds in a link order that resolves, GoogleTest from Debian's
# sources (Debian ships it built for Linux only), and the programs run
# through Wine when CTest runs them (VELMORA_WINDOWS_EMULATOR).
include_guard(GLOBAL)

# The static libraries name the ones they need after themselves:
# FLAC and vorbis on ogg, vorbisenc and vorbisfile on vorbis, png on zlib.
# Debian's JUCE leaves out its bundled image decoders as well, and adds the
# system ones itself only on Linux.
pkg_check_modules(VELMORA_CODECS REQUIRED IMPORTED_TARGET
    flac vorbisenc vorbisfile vorbis ogg libpng libjpeg zlib)
set_property(TARGET PkgConfig::VELMORA_CODECS APPEND PROPERTY
    INTERFACE_LINK_LIBRARIES ${VELMORA_CODECS_LINK_LIBRARIES})
set_property(TARGET PkgConfig::VELMORA_CODECS APPEND PROPERTY
    INTERFACE_COMPILE_DEFINITIONS FLAC__NO_DLL)

# GoogleTest built here with the same compiler; the names match those of
# find_package(GTest).
set(VELMORA_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's sources (Debian: libgtest-dev)")
if(VELMORA_BUILD_TESTS AND NOT TARGET GTest::gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory("${VELMORA_GOOGLETEST_SOURCE}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    if(NOT TARGET GTest::gtest)
        add_library(GTest::gtest ALIAS gtest)
    endif()
endif()

# Test sources built on Linux facilities Windows lacks: guard pages made
# with mmap (voice/) and a file-size limit set with setrlimit
# (downloadworker/).
set(VELMORA_PLATFORM_EXCLUDED_TEST_SOURCES
    "voice/LinearInterpolationTest.cpp"
    "downloadworker/WriteFailureTest.cpp")

# JUCE's JPEG reader expects the library's `boolean` inside its own
# namespace, which the system libjpeg headers do not give it under MinGW.
function(velmora_windows_fix_jpeg_boolean)
    set(fix "${PROJECT_SOURCE_DIR}/cmake/windows/JpegBoolean.h")
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
        DIRECTORY ${ARGN}
        PROPERTIES COMPILE_OPTIONS "-include;${fix}")
endfunction()
