# Installs the VST3 and LV2 bundles (the component "plugins") where Linux
# hosts look for them:
#   per user:  ~/.vst3 and ~/.lv2
#   system:    <prefix>/lib/vst3 and <prefix>/lib/lv2
# VELMORA_PLUGIN_INSTALL_USER chooses: ON per user, OFF system, AUTO (the
# default) per user exactly when the install prefix lies inside HOME, since
# no host looks in ~/.local/lib/vst3. The choice, HOME and the prefix are
# read when the install runs, so `cmake --install build --prefix ...` and
# `HOME=...` decide as they say. Hosts search lib/vst3 and lib/lv2
# literally, never a multiarch library folder, so these paths do not follow
# CMAKE_INSTALL_LIBDIR. DESTDIR applies to both. The standalone program, the
# tools and the desktop entry are installed elsewhere.

set(VELMORA_PLUGIN_INSTALL_USER AUTO CACHE STRING
    "Install the VST3 and LV2 plug-ins into ~/.vst3 and ~/.lv2 (ON), into <prefix>/lib (OFF), or per user when the prefix lies inside HOME (AUTO)")
set_property(CACHE VELMORA_PLUGIN_INSTALL_USER PROPERTY STRINGS AUTO ON OFF)

get_target_property(velmora_vst3_bundle VelmoraOrchestra_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
# The LV2 bundle is the folder that holds the library and its .ttl files.
set(velmora_lv2_bundle "$<TARGET_FILE_DIR:VelmoraOrchestra_LV2>")

install(CODE "
    set(velmora_per_user \"${VELMORA_PLUGIN_INSTALL_USER}\")
    if(velmora_per_user STREQUAL \"AUTO\")
        string(FIND \"\${CMAKE_INSTALL_PREFIX}/\" \"\$ENV{HOME}/\" velmora_home_at)
        if(NOT \"\$ENV{HOME}\" STREQUAL \"\" AND velmora_home_at EQUAL 0)
            set(velmora_per_user ON)
        else()
            set(velmora_per_user OFF)
        endif()
    endif()
    if(velmora_per_user)
        if(\"\$ENV{HOME}\" STREQUAL \"\")
            message(FATAL_ERROR \"HOME is not set: cannot install the plug-ins per user\")
        endif()
        set(velmora_vst3_folder \"\$ENV{HOME}/.vst3\")
        set(velmora_lv2_folder \"\$ENV{HOME}/.lv2\")
    else()
        set(velmora_vst3_folder \"\${CMAKE_INSTALL_PREFIX}/lib/vst3\")
        set(velmora_lv2_folder \"\${CMAKE_INSTALL_PREFIX}/lib/lv2\")
    endif()
    file(INSTALL DESTINATION \"\${velmora_vst3_folder}\" TYPE DIRECTORY USE_SOURCE_PERMISSIONS FILES \"${velmora_vst3_bundle}\")
    file(INSTALL DESTINATION \"\${velmora_lv2_folder}\" TYPE DIRECTORY USE_SOURCE_PERMISSIONS FILES \"${velmora_lv2_bundle}\")"
    COMPONENT plugins)
