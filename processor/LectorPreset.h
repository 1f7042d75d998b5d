#pragma once

#include "instrument/Instrument.h"

#include <juce_core/juce_core.h>

namespace quenvar
{
// The background builder of SFZ instruments, thread "Lector de presets SFZ".
// It sleeps until told that the bank or the selection changed, then has the
// instrument build its selected SFZ instrument (in parts mode, every part's) if not built yet. A
// change told while it builds wakes it again straight after.
class LectorPreset : public juce::Thread
{
public:
    // The instrument must outlive the thread.
    explicit LectorPreset (Instrument& instrumentToBuildFor);
    ~LectorPreset() override;

    // Wakes the thread for a pass. Any thread but a real-time one: it takes
    // the thread's event lock for a moment.
    void selectionChanged();

    void run() override;

private:
    Instrument& instrument;

    JUCE_DECLARE_NON_COPYABLE (LectorPreset)
};
} // namespace quenvar
