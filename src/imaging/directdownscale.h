// The direct path of the common photo chain: a JPEG not yet decoded that is first shrunk is decoded at a
// reduced DCT scale by libjpeg, resized in 8 bits and turned upright at its small size, never passing
// through GraphicsMagick's 16-bit pixel cache and resize.
#pragma once

#include "imaging/enginestate.h"

namespace qv::imaging {

// Makes the w x h Lanczos downscale of the pending JPEG the current image and returns true, or returns
// false with nothing changed when the direct path does not apply: the image is decoded already, Undo is
// kept (its copy would be the decoded photo), the target is more than half the size, the file is not
// a plain 8-bit grey or colour JPEG, or libjpeg reports anything amiss (GM then reads the file and
// words the error). The result agrees with GM's decode and resize within 4 levels a sample, 0.01 on average.
bool tryDirectDownscale(EngineState& s, int w, int h);

} // namespace qv::imaging
