// The direct path of conversions and light edits of a JPEG: saved as JPEG or WebP while not yet decoded
// (with desaturation and text recorded on the way), the photo goes from libjpeg's 8-bit decode to the
// encoder, never through GraphicsMagick's 16-bit pixel cache.
#pragma once

#include "imaging/enginestate.h"
#include "imaging/jpegwriter.h"

#include <optional>
#include <vector>

namespace qv::imaging {

// Whether an operation on the image may be recorded instead of done: a plain colour JPEG, not yet
// decoded nor cropped, in a run that keeps no Undo copies, with no processing area on.
bool canDefer(const EngineState& s);
// Records op (canDefer was true) with the bookkeeping of a change, after the memory check the operation
// would make if it were done now, so a refusal comes at the same statement either way.
void defer(EngineState& s, const char* operation, DeferredOp op);

// The JPEG writer's settings for the save options (qualities, subsampling, progressive); the metadata
// blocks are the caller's.
JpegWriteOptions jpegWriteOptions(const SaveOptions& options);

// The file the save would write, encoded from libjpeg's decode with the recorded operations done in
// 8 bits, for a JPEG not yet decoded saved as JPEG (greyscale only when every pixel is grey by then)
// or WebP. Nothing when that does not apply or libjpeg finds anything amiss; the caller then decodes
// through GM as usual. The bytes are those of the GM path, pixel for pixel and metadata block for block.
std::optional<std::vector<uint8_t>> tryDirectSave(EngineState& s, int code, const SaveOptions& options);

} // namespace qv::imaging
