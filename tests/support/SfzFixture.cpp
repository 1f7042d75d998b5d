/*
 * Manages a throwaway folder for SFZ tests: the constructor creates it, write places files below
 * it, parse writes a file and then reads it with parseSfzFile, and the destructor deletes the
 * folder with everything in it.
 */
#include "SfzFixture.h"

#include "banks/sfz/SfzReader.h"

namespace quenvar::test
{
SfzFixture::SfzFixture()
{
    root = juce::File::createTempFile ("velmora-sfz");
    root.createDirectory();
}

SfzFixture::~SfzFixture()
{
    root.deleteRecursively();
}

juce::File SfzFixture::write (const juce::String& relativePath, const juce::String& text) const
{
    const auto file = root.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    // Writes the raw UTF-8 bytes, with no line-end conversion.
    file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return file;
}

std::vector<SfzRegionDef> SfzFixture::parse (const juce::String& text, const juce::String& relativePath) const
{
    return parseSfzFile (write (relativePath, text));
}
} // namespace quenvar::test
