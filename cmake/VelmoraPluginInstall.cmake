# Installs the VST3 and LV2 bundles where Linux hosts look for them:
#   per user  (VELMORA_PLUGIN_INSTALL_USER ON):  ~/.vst3 and ~/.lv2
#   system    (OFF, the default):                <prefix>/lib/vst3 and <prefix>/lib/lv2
# Hosts search lib/vst3 and lib/lv2 literally, never a multiarch library
# folder, so these paths do not follow CMAKE_INSTALL_LIBDIR. The per-user
# folders are read from HOME when the install runs, not when CMake
# configures, and the prefix does not apply to them. Everything else (the
# standalone program, the tools, the desktop entry) is installed elsewhere;
# these two bundles form the component "plugins".

option(VELMORA_PLUGIN_INSTALL_USER "Install the VST3 and LV2 plug-ins into ~/.vst3 and ~/.lv2 instead of <prefix>/lib" OFF)

get_target_property(velmora_vst3_bundle VelmoraOrchestra_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
# The LV2 bundle is the folder that holds the library and its .ttl files.
set(velmora_lv2_bundle "$<TARGET_FILE_DIR:VelmoraOrchestra_LV2>")

if(VELMORA_PLUGIN_INSTALL_USER)
    # install(DIRECTORY) would put a destination that is not absolute when
    # CMake configures below the prefix, so the copy is spelled out.
    install(CODE "
        file(INSTALL DESTINATION \"\$ENV{HOME}/.vst3\" TYPE DIRECTORY USE_SOURCE_PERMISSIONS FILES \"${velmora_vst3_bundle}\")
        file(INSTALL DESTINATION \"\$ENV{HOME}/.lv2\" TYPE DIRECTORY USE_SOURCE_PERMISSIONS FILES \"${velmora_lv2_bundle}\")"
        COMPONENT plugins)
else()
    install(DIRECTORY "${velmora_vst3_bundle}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS COMPONENT plugins)
    install(DIRECTORY "${velmora_lv2_bundle}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS COMPONENT plugins)
endif()
