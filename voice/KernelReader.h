#pragma once

#include "banks/model/Region.h"
#include "FixedPosition.h"
#include "Interpolation.h"

namespace quenvar
{
// Reads a recording as SampleReader does, with a kernel of more than two
// frames: the cubic's four or the sinc's sixteen, centred on the position.
// Frames a kernel reaches beyond the stretch being played come from where
// the sound goes on: while a loop is in force, those after the loop end
// from the loop start and, once the position is inside the loop, those
// before the loop start from the loop end, so a loop sounds as a seamless
// repetition; before the first frame and after the last one, the edge frame
// held. Nothing outside the region's own frames is ever read (an SFZ sample
// has no padding after it, and a SoundFont's next sample may follow at once).
//
// Between those edges a run reads straight from the stored frames with no
// branch per sample; only the few samples whose kernel straddles an edge
// gather their frames one by one.
struct KernelReader
{
    // As SampleReader::read, in fixed point, reading the region's frames from
    // `frames`; `interpolation` is cubic or sinc.
    static int read (const Region& region,
                     const int16_t* frames,
                     bool looping,
                     fixedpoint::Fixed& position,
                     fixedpoint::Fixed step,
                     float* out,
                     int count,
                     Interpolation interpolation) noexcept;
};
} // namespace quenvar
