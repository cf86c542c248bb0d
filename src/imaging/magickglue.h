// GraphicsMagick glue shared by the engine's files: set-up, limits, locale, errors, colours, metadata.
#pragma once

#include "imaging/imagingerror.h"

#include <Magick++.h>

#include <cstdint>
#include <string>

namespace qv::imaging {

// Initialises GraphicsMagick for the process once: temporary folder, fonts, handlers, worker threads.
// Every Magick::Image is made after it.
void initializeMagickOnce();

// Resource limits that stop a hostile file from exhausting memory or time before our own check runs.
// The memory budget bounds GM's heap, its memory-mapped pixel caches and its disk caches alike.
void applyResourceLimits(int64_t pixelLimit, int64_t memoryBudget);

// Switches the calling thread to the C numeric locale for the guard's lifetime: GraphicsMagick builds
// numeric strings with printf, and a decimal-comma locale corrupts them.
class NumericLocaleGuard {
public:
    NumericLocaleGuard();
    ~NumericLocaleGuard();
    NumericLocaleGuard(const NumericLocaleGuard&) = delete;
    NumericLocaleGuard& operator=(const NumericLocaleGuard&) = delete;

private:
    void* m_previous = nullptr;
};

// Bits per pixel of an image after an operation, given the value before it: 1/4/8 for a palette of up
// to 2/16/256 entries; 8 or 16 for grey (twice that with alpha); else 24 or 48 (32 or 64 with alpha) by
// the sample depth. An image counts as grey only when it was grey or a palette image before and all
// its pixels still are: an operation does not make a colour image "grey" (ColorDepth and colour
// separation are the conversions to grey), and one that adds colour makes it colour.
int bitsPerPixelOfImage(const Magick::Image& image, int previousBpp);

// Translates the exception being handled into ImagingError. fallback is the category of errors that
// are not resource, file or format errors (InvalidFormat while loading, InvalidArgument for operations).
[[noreturn]] void rethrowAsImagingError(const std::string& file, ErrorCategory fallback);
// Throws Interrupted when an interrupt was requested: GM calls the progress monitor stopped return an
// empty or partial result without an error of their own.
void throwIfInterrupted(const std::string& file);
// A GraphicsMagick message without its "Magick:" prefix and "reported by" tail.
std::string cleanMagickMessage(const std::string& text);

// Copies the colour profile, EXIF, XMP and IPTC blocks and the resolution to an image made afresh
// from pixels (our own operations), so that a later save keeps them.
void copyMetadata(const Magick::Image& from, Magick::Image& to);

// After the pixels changed: the image's EXIF block gets the new pixel dimensions and loses its
// thumbnail of the old picture (see exifForEditedImage).
void updateExifForPixels(Magick::Image& image);

// 0x00BBGGRR to a Magick colour, and the 8-bit components.
Magick::Color colorFromLong(int32_t bgr);
inline int redOf(int32_t c) {
    return c & 0xFF;
}
inline int greenOf(int32_t c) {
    return (c >> 8) & 0xFF;
}
inline int blueOf(int32_t c) {
    return (c >> 16) & 0xFF;
}

} // namespace qv::imaging
