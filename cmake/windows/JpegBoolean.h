#pragma once

// Forced into juce_graphics.cpp in the MinGW build. JUCE's JPEG reader reads
// the system libjpeg inside namespace juce::jpeglibNamespace and names
// jpeglibNamespace::boolean; windows.h (rpcndr.h) has already declared a
// global `boolean`, so without this the name is missing from that namespace.
// The type is the one libjpeg was built with (jmorecfg.h: int).
#define HAVE_BOOLEAN 1
namespace juce::jpeglibNamespace
{
typedef int boolean;
}
