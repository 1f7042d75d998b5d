# The plug-in target. Its shared-code library holds the JUCE modules and the
# instrument's code at the top (processor/, editor/), and links the layers
# below it (VelmoraLayers.cmake): platform, language, the engine, the
# instrument and the download; the standalone app, the tools and the tests all link it, so a
# test runs exactly what ships.

set(velmora_formats Standalone VST3)
if(VELMORA_BUILD_LV2)
    list(APPEND velmora_formats LV2)
endif()

juce_add_plugin(VelmoraOrchestra
    PRODUCT_NAME "Velmora Orchestra"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "Velmora"
    COMPANY_WEBSITE "https://velmora-orchestra.org"
    COMPANY_EMAIL "info@velmora-orchestra.org"
    BUNDLE_ID org.velmora.orchestra
    PLUGIN_MANUFACTURER_CODE Vlmr
    PLUGIN_CODE VlOr
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    NEEDS_CURL TRUE
    VST3_CATEGORIES Instrument Synth
    LV2URI "${VELMORA_LV2_URI}"
    FORMATS ${velmora_formats})

# A plain name on the command line; the window title and the settings file
# still carry the product name.
# On Windows the program keeps the product name, as Windows programs do.
if(NOT WIN32)
    set_target_properties(VelmoraOrchestra_Standalone PROPERTIES OUTPUT_NAME velmora-orchestra)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake")
velmora_check_layer_includes("${PROJECT_SOURCE_DIR}" "")

# The shared code's own folders; platform/, language/, the engine (banks/,
# voice/), instrument/ and download/ are libraries of their own below it
# (VelmoraLayers.cmake).
set(VELMORA_SOURCE_FOLDERS processor editor)
set(VELMORA_SOURCES)
foreach(folder IN LISTS VELMORA_SOURCE_FOLDERS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND VELMORA_SOURCES ${folder_sources})
endforeach()
target_sources(VelmoraOrchestra PRIVATE ${VELMORA_SOURCES})
target_include_directories(VelmoraOrchestra PRIVATE "${PROJECT_SOURCE_DIR}")

# Warnings for our own code only: the JUCE module sources compiled into the
# same target follow their own rules.
set_source_files_properties(${VELMORA_SOURCES} PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wnon-virtual-dtor;-Wno-missing-field-initializers")

# The catalogue's address is set once (VELMORA_CATALOGUE_URL); its host name,
# which three status texts name, is cut from it. language/CatalogueHost.h
# refuses to compile without both.
string(REGEX REPLACE "^[A-Za-z]+://([^/:]+).*$" "\\1" VELMORA_DOWNLOAD_HOST "${VELMORA_CATALOGUE_URL}")

# VST3 hosts deliver controllers, pitch bend and aftertouch to a plug-in only
# through one hidden parameter per channel and controller (16 x 130), which
# the VST3 wrapper turns back into MIDI. The wrapper registers them without
# the "can automate" flag, so hosts keep them out of their automation lists.
target_compile_definitions(VelmoraOrchestra
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        # libcurl and the 27 libraries it brings are opened on the first
        # download instead of at every start: resolving their symbols cost
        # each start of the app, a plug-in or velmora-render about 20 ms.
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        "JucePlugin_LV2URI=\"${VELMORA_LV2_URI}\"")

# Only the download and the text table use the catalogue's address, so only
# their layers (and, through velmora_core, the tools and tests) are given it,
# privately; the engine, the processor and the window never see it.
set(VELMORA_CATALOGUE_DEFINITIONS
    "VELMORA_CATALOGUE_URL=\"${VELMORA_CATALOGUE_URL}\""
    "VELMORA_DOWNLOAD_HOST=\"${VELMORA_DOWNLOAD_HOST}\"")

# With curl opened on demand nothing refers to it any more; a library that
# nothing refers to is not made a dependency of the programs and plug-ins.
target_link_options(VelmoraOrchestra INTERFACE "LINKER:--as-needed")

target_link_libraries(VelmoraOrchestra
    PRIVATE
        juce::juce_audio_utils
        juce::juce_cryptography
        juce::juce_audio_formats
        juce::juce_dsp
    PUBLIC
        PkgConfig::VELMORA_CODECS
        juce::juce_recommended_config_flags)

include("${CMAKE_CURRENT_LIST_DIR}/VelmoraLayers.cmake")
velmora_add_layer(velmora_platform VelmoraOrchestra FOLDERS platform)
velmora_add_layer(velmora_language VelmoraOrchestra FOLDERS language BELOW velmora_platform)
velmora_add_layer(velmora_engine VelmoraOrchestra FOLDERS banks voice BELOW velmora_platform)
# What plays (instrument/): the bank slot and selection, the voice pool, the
# room and the gain, driven by the plug-in and, directly, by velmora-render.
velmora_add_layer(velmora_instrument VelmoraOrchestra FOLDERS instrument BELOW velmora_engine)
velmora_add_layer(velmora_download VelmoraOrchestra FOLDERS download BELOW velmora_language)
target_compile_definitions(velmora_language PRIVATE ${VELMORA_CATALOGUE_DEFINITIONS})
target_compile_definitions(velmora_download PRIVATE ${VELMORA_CATALOGUE_DEFINITIONS})
target_link_libraries(VelmoraOrchestra PUBLIC velmora_instrument velmora_download)

# Everything that links the library (tools, tests) sees the same JUCE headers
# and configuration the library was compiled with.
add_library(velmora_core INTERFACE)
target_link_libraries(velmora_core INTERFACE VelmoraOrchestra velmora_instrument velmora_engine velmora_download)
target_include_directories(velmora_core INTERFACE
    $<TARGET_PROPERTY:VelmoraOrchestra,INCLUDE_DIRECTORIES>
    "${PROJECT_SOURCE_DIR}")
target_compile_definitions(velmora_core INTERFACE
    $<TARGET_PROPERTY:VelmoraOrchestra,COMPILE_DEFINITIONS>
    ${VELMORA_CATALOGUE_DEFINITIONS})
