#include "QuenvarAudioProcessor.h"

// The one entry point the standalone wrapper and plug-in hosts call.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new quenvar::QuenvarAudioProcessor();
}
