#include "StoppableFileHash.h"

#include <juce_cryptography/juce_cryptography.h>

namespace quenvar
{
namespace
{
// A file stream that reports its end as soon as a stop is asked for. The
// hash asks for 64 bytes at a time, so the file is read through a buffer.
class StoppableFileInput : public juce::InputStream
{
public:
    StoppableFileInput (const juce::File& file, const StopQuery& shouldStopToUse) :
        fileInput (file),
        input (fileInput, bufferBytes),
        shouldStop (shouldStopToUse)
    {
    }

    bool openedOk() const { return fileInput.openedOk(); }

    juce::int64 getTotalLength() override { return input.getTotalLength(); }
    bool isExhausted() override { return stopped() || input.isExhausted(); }
    juce::int64 getPosition() override { return input.getPosition(); }
    bool setPosition (juce::int64 position) override { return input.setPosition (position); }
    int read (void* destination, int maxBytes) override { return stopped() ? 0 : input.read (destination, maxBytes); }

private:
    static constexpr int bufferBytes = 1048576;

    bool stopped() const { return shouldStop != nullptr && shouldStop(); }

    juce::FileInputStream fileInput;
    juce::BufferedInputStream input;
    StopQuery shouldStop;
};
} // namespace

juce::String sha256OfFile (const juce::File& file, const StopQuery& shouldStop)
{
    StoppableFileInput input (file, shouldStop);

    // An unreadable file gives 32 zero bytes, which no archive's digest is.
    if (! input.openedOk())
        return juce::String::repeatedString ("00", 32);

    return juce::SHA256 (input).toHexString().toLowerCase();
}
} // namespace quenvar
