#include "QuenvarAudioProcessor.h"

#include "../language/Language.h"
#include "ParameterLayout.h"

namespace quenvar
{
// The language must be settled before the bus and parameter names are made,
// and the bus is made by the base class, so the reading happens here.
juce::AudioProcessor::BusesProperties QuenvarAudioProcessor::outputBusInCurrentLanguage()
{
    refreshLanguage();
    return BusesProperties().withOutput (tr ("Salida"), juce::AudioChannelSet::stereo(), true);
}

QuenvarAudioProcessor::QuenvarAudioProcessor()
    : juce::AudioProcessor (outputBusInCurrentLanguage()),
      parameters (*this, nullptr, "PARAMS", createParameterLayout())
{
    gainValue = parameters.getRawParameterValue ("gain");
    attackValue = parameters.getRawParameterValue ("attack");
    releaseValue = parameters.getRawParameterValue ("release");
    reverbMixValue = parameters.getRawParameterValue ("reverbMix");
    reverbSizeValue = parameters.getRawParameterValue ("reverbSize");
    transposeValue = parameters.getRawParameterValue ("transpose");
}

QuenvarAudioProcessor::~QuenvarAudioProcessor() = default;

const juce::String QuenvarAudioProcessor::getName() const
{
    return "Velmora Orchestra";
}

void QuenvarAudioProcessor::prepareToPlay (double sampleRate, int)
{
    reverb.setSampleRate (sampleRate);
}

void QuenvarAudioProcessor::releaseResources() {}

void QuenvarAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

double QuenvarAudioProcessor::getTailLengthSeconds() const
{
    return 30.0;
}

bool QuenvarAudioProcessor::acceptsMidi() const
{
    return true;
}

bool QuenvarAudioProcessor::producesMidi() const
{
    return false;
}

bool QuenvarAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* QuenvarAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool QuenvarAudioProcessor::hasEditor() const
{
    return true;
}

int QuenvarAudioProcessor::getNumPrograms()
{
    return 1;
}

int QuenvarAudioProcessor::getCurrentProgram()
{
    return 0;
}

void QuenvarAudioProcessor::setCurrentProgram (int) {}

const juce::String QuenvarAudioProcessor::getProgramName (int)
{
    return {};
}

void QuenvarAudioProcessor::changeProgramName (int, const juce::String&) {}

void QuenvarAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void QuenvarAudioProcessor::setStateInformation (const void*, int) {}

bool QuenvarAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
} // namespace quenvar
