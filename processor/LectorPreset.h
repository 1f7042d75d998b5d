#pragma once

#include "banks/SF2File.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace quenvar
{
// The background builder of SFZ instruments, thread "Lector de presets SFZ".
// It sleeps until told that the bank or the selection changed, then looks at
// the selected instrument of the current bank and, if that is an SFZ
// instrument not built yet, decodes its samples and publishes its regions.
// A change told while it builds wakes it again straight after.
class LectorPreset : public juce::Thread
{
public:
    // All the loader reads of the instrument it builds for.
    class Selection
    {
    public:
        virtual ~Selection() = default;

        // The current bank, or null. The copy keeps the bank alive for a
        // pass, even if a load replaces it meanwhile.
        virtual std::shared_ptr<SF2File> getCurrentBank() const = 0;

        // The selected instrument's position in the current bank's list.
        virtual int getSelectedPreset() const = 0;
    };

    explicit LectorPreset (const Selection& selectionToFollow);
    ~LectorPreset() override;

    // Wakes the thread for a pass. Any thread but a real-time one: it takes
    // the thread's event lock for a moment.
    void selectionChanged();

    void run() override;

private:
    // One pass: builds the selected instrument if it needs building.
    void buildSelectedInstrument();

    const Selection& selection;

    JUCE_DECLARE_NON_COPYABLE (LectorPreset)
};
} // namespace quenvar
