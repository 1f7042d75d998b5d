# Installs the VST3 and LV2 bundles where Linux hosts look for them:
#   per user  (VELMORA_PLUGIN_INSTALL_USER ON):  ~/.vst3 and ~/.lv2
#   system    (OFF, the default):                <prefix>/lib/vst3 and <prefix>/lib/lv2
# Hosts search lib/vst3 and lib/lv2 literally, never a multiarch library
# folder, so these paths do not follow CMAKE_INSTALL_LIBDIR. The per-user
# folders are taken from HOME when the install runs, not when CMake
# configures, so `HOME=... cmake --install` puts them where it says.
# Everything else (the standalone program, the tools, the desktop entry) is
# installed elsewhere; these two bundles form the component "plugins".

option(VELMORA_PLUGIN_INSTALL_USER "Install the VST3 and LV2 plug-ins into ~/.vst3 and ~/.lv2 instead of <prefix>/lib" OFF)

if(VELMORA_PLUGIN_INSTALL_USER)
    set(velmora_vst3_destination "\$ENV{HOME}/.vst3")
    set(velmora_lv2_destination "\$ENV{HOME}/.lv2")
else()
    set(velmora_vst3_destination "lib/vst3")
    set(velmora_lv2_destination "lib/lv2")
endif()

get_target_property(velmora_vst3_bundle VelmoraOrchestra_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${velmora_vst3_bundle}"
    DESTINATION "${velmora_vst3_destination}"
    USE_SOURCE_PERMISSIONS
    COMPONENT plugins)

# The LV2 bundle is the folder that holds the library and its .ttl files.
install(DIRECTORY "$<TARGET_FILE_DIR:VelmoraOrchestra_LV2>"
    DESTINATION "${velmora_lv2_destination}"
    USE_SOURCE_PERMISSIONS
    COMPONENT plugins)
