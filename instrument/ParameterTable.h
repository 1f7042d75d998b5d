#pragma once

#include <cstddef>

namespace quenvar
{
// The six automatable parameters, in the order hosts list them and the
// window lays out their knobs.
enum class Parameter
{
    gain,
    attack,
    release,
    reverbMix,
    reverbSize,
    transpose,
};

constexpr size_t numParameters = 6;

// One parameter: its ID in saved states and attachments, its Spanish names
// (translated by tr), the text after its knob's value and its range. Hosts
// have always been given the names without accents; the window's captions
// carry them.
struct ParameterDefinition
{
    const char* id;
    const char* hostName;
    const char* caption;
    const char* suffix;
    float start, end, interval, defaultValue;
    bool centredOnOne;
};

// Attack and release scale the regions' own times: 1.0 means "as recorded",
// so it sits in the middle of the knob.
constexpr ParameterDefinition parameterTable[numParameters] = {
    { "gain", "Volumen", "Volumen", " dB", -40.0f, 12.0f, 0.1f, -12.0f, false },
    { "attack", "Ataque", "Ataque", " \xc3\x97", 0.05f, 4.0f, 0.001f, 1.0f, true },
    { "release", "Liberacion", "Liberaci\xc3\xb3n", " \xc3\x97", 0.05f, 8.0f, 0.001f, 1.0f, true },
    { "reverbMix", "Reverberacion", "Reverberaci\xc3\xb3n", "", 0.0f, 1.0f, 0.01f, 0.3f, false },
    { "reverbSize", "Sala", "Sala", "", 0.0f, 1.0f, 0.01f, 0.7f, false },
    { "transpose", "Transposicion", "Transposici\xc3\xb3n", " st", -12.0f, 12.0f, 1.0f, 0.0f, false },
};

constexpr const ParameterDefinition& definitionOf (Parameter parameter)
{
    return parameterTable[(size_t) parameter];
}

constexpr const char* idOf (Parameter parameter)
{
    return definitionOf (parameter).id;
}
} // namespace quenvar
