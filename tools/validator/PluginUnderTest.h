#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quenvar::validate
{
// One built plug-in bundle (a .vst3 or an .lv2 folder), found and
// instantiated through the framework's plug-in formats exactly as a host
// finds and instantiates it.
class PluginUnderTest
{
public:
    explicit PluginUnderTest (const juce::File& bundle);

    // Looks the bundle up with its format; false with the reason otherwise.
    bool find (juce::String& error);

    // A new instance, ready for prepareToPlay; null with the reason.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error);

    const juce::PluginDescription& getDescription() const noexcept { return description; }
    bool isVst3() const noexcept { return formatName == "VST3"; }

private:
    bool findVst3 (juce::String& error);
    bool findLv2 (juce::String& error);

    juce::File bundle;
    juce::String formatName;
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};

// The URI of the first plug-in that an LV2 bundle's manifest.ttl declares,
// or an empty text.
juce::String readLv2PluginUri (const juce::File& bundle);
} // namespace quenvar::validate
