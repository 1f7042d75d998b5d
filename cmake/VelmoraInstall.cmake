# `cmake --install`: the standalone application and the command-line tools
# into <prefix>/bin, and a desktop entry with its icon where freedesktop.org
# desktops look for them (<prefix>/share/applications, the hicolor theme).
# Everything lands below CMAKE_INSTALL_PREFIX (or --prefix, and DESTDIR).

include(GNUInstallDirs)

install(TARGETS VelmoraOrchestra_Standalone
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
    COMPONENT application)

# The tools are built with the tests; install them when they exist.
foreach(tool IN ITEMS velmora-render velmora-catalogue)
    if(TARGET ${tool})
        install(TARGETS ${tool}
            RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
            COMPONENT tools)
    endif()
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/packaging/velmora-orchestra.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
    COMPONENT application)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/velmora-orchestra.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
    COMPONENT application)
