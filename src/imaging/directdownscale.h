// The direct path of the common photo chain: a JPEG not yet decoded that is first shrunk (or cropped,
// then shrunk) is decoded at a reduced DCT scale by libjpeg, resized in 8 bits and turned upright at its
// small size, never passing through GraphicsMagick's 16-bit pixel cache and resize.
#pragma once

#include "imaging/codecs/resize8.h"
#include "imaging/enginestate.h"

namespace qv::imaging {

// Makes the w x h downscale (Lanczos or triangle) of the pending JPEG, or of its pending crop box, the
// current image and returns true, or returns false with nothing changed when the direct path does not
// apply: the image is decoded already, Undo is kept (its copy would be the decoded photo), the target is
// more than half the size (of the box), the file is not a plain 8-bit grey or colour JPEG, or libjpeg
// reports anything amiss (GM then reads the file and words the error). The decode is at the largest DCT
// reduction that still leaves twice the target across the box, the box scaled with it (fractional
// edges, so the result covers exactly the box). Without a crop the result agrees with GM's decode and
// resize within 4 levels a sample, 0.01 on average; with one, within 6 levels a sample and 0.25 on
// average of the photo decoded in full, cropped and resized by GM (README.md).
bool tryDirectDownscale(EngineState& s, int w, int h, codecs::ResizeFilter filter);

// Records Crop's box (already cut to the image, upright coordinates) instead of decoding when the image
// is a plain JPEG not yet decoded and Undo is not kept, and returns true; the facts then say the box's
// size, and the next operation decodes (directdownscale or ensureDecoded). False leaves everything as
// it was.
bool tryDeferCrop(EngineState& s, int x, int y, int w, int h);

} // namespace qv::imaging
