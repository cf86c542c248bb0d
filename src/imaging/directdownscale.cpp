// Direct JPEG downscale: deferred crop, libjpeg scaled decode, 8-bit resize, orientation, then a GM image.
#include "imaging/directdownscale.h"

#include "imaging/exiforientation.h"
#include "imaging/jpegreader.h"

#include <algorithm>

namespace qv::imaging {

namespace {

void setProfile(Magick::Image& img, const char* name, const std::vector<uint8_t>& data) {
    if (!data.empty()) MagickLib::SetImageProfile(img.image(), name, data.data(), data.size());
}

// The upright box b of a photo stored sw x sh with the EXIF orientation, in stored coordinates (the
// inverse of orientImage's moves).
codecs::SourceWindow storedBox(const codecs::SourceWindow& b, int orientation, double sw, double sh) {
    switch (orientation) {
    case 2: return {sw - b.x - b.width, b.y, b.width, b.height};
    case 3: return {sw - b.x - b.width, sh - b.y - b.height, b.width, b.height};
    case 4: return {b.x, sh - b.y - b.height, b.width, b.height};
    case 5: return {b.y, b.x, b.height, b.width};
    case 6: return {b.y, sh - b.x - b.width, b.height, b.width};
    case 7: return {sw - b.y - b.height, sh - b.x - b.width, b.height, b.width};
    case 8: return {sw - b.y - b.height, b.x, b.height, b.width};
    default: return b;
    }
}

// A JPEG loaded but not yet decoded, in a run that cannot ask for Undo: the direct path may take it.
bool directJpegPending(const EngineState& s) {
    return s.directJpeg && !s.keepUndo && s.hasImage && !s.decoded && s.pageNbr == 0 &&
           s.deferredOps.empty() &&
           (s.format == FormatJpeg || s.format == FormatJif);
}

} // namespace

bool tryDeferCrop(EngineState& s, int x, int y, int w, int h) {
    if (!directJpegPending(s) || (s.bpp != 8 && s.bpp != 24)) return false;
    EngineState::CropBox box{x, y, w, h, s.width, s.height};
    if (s.pendingCrop) { // a crop of the box: offsets add up, the photo stays the same
        box.x += s.pendingCrop->x;
        box.y += s.pendingCrop->y;
        box.photoWidth = s.pendingCrop->photoWidth;
        box.photoHeight = s.pendingCrop->photoHeight;
    }
    s.pendingCrop = box;
    s.width = w;
    s.height = h;
    s.undo.reset();
    s.separationSource.reset();
    s.lastError = 0;
    s.changed();
    return true;
}

bool tryDirectDownscale(EngineState& s, int w, int h, codecs::ResizeFilter filter) {
    if (!directJpegPending(s)) return false;
    // width and height are the photo's, or the pending crop box's.
    if (2 * w > s.width || 2 * h > s.height) return false;
    const EngineState::CropBox box = s.pendingCrop.value_or(EngineState::CropBox{0, 0, s.width, s.height, s.width, s.height});
    // The same decode margin as the GM path: at least twice the target across the box stays for the filter.
    const bool turned = s.pendingOrientation >= 5;
    const auto need = [](int target, int boxSide, int photoSide) {
        return unsigned(std::min<int64_t>((int64_t(2) * target * photoSide + boxSide - 1) / boxSide, photoSide));
    };
    const unsigned hw = need(w, box.w, box.photoWidth), hh = need(h, box.h, box.photoHeight);
    const double storedW = turned ? box.photoHeight : box.photoWidth;
    const double storedH = turned ? box.photoWidth : box.photoHeight;
    // The scale GraphicsMagick would pick for this hint; a decode of these bytes made ahead at it is the same.
    const int eighths = jpegScaleEighths(unsigned(storedW), unsigned(storedH), turned ? hh : hw, turned ? hw : hh);
    std::optional<DecodedJpeg> decoded;
    if (s.readAhead) {
        decoded = s.readAhead->takeDecoded(s.fileName, s.pending, eighths);
        s.readAhead->noteRequest(hw, hh);
    }
    if (!decoded) decoded = decodeJpegAtEighths(s.pending, eighths);
    if (!decoded) return false;
    codecs::SourceWindow window = storedBox({double(box.x), double(box.y), double(box.w), double(box.h)},
                                            s.pendingOrientation, storedW, storedH);
    const double kx = decoded->width / storedW, ky = decoded->height / storedH;
    window = {window.x * kx, window.y * ky, window.width * kx, window.height * ky};

    NumericLocaleGuard locale;
    try {
        codecs::Image8 source{decoded->width, decoded->height, decoded->channels, std::move(decoded->pixels)};
        codecs::Image8 small = codecs::resizeImage8(source, turned ? h : w, turned ? w : h, filter, window);
        source = {};
        small = codecs::orientImage(small, s.pendingOrientation);
        Magick::Image img(unsigned(small.width), unsigned(small.height), small.channels == 1 ? "I" : "RGB",
                          Magick::CharPixel, small.pixels.data());
        img.depth(8);
        if (small.channels == 1) img.type(Magick::GrayscaleType);
        // GM's reader takes the orientation attribute from EXIF; turned upright, it says so.
        if (s.pendingOrientation != 1)
            img.orientation(Magick::TopLeftOrientation);
        else if (!decoded->exif.empty())
            img.orientation(Magick::OrientationType(exifOrientation(decoded->exif)));
        if (s.pendingOrientation != 1 && !decoded->exif.empty())
            decoded->exif = exifWithUprightOrientation(decoded->exif);
        setProfile(img, "EXIF", decoded->exif);
        setProfile(img, "ICM", decoded->icc);
        setProfile(img, "XMP", decoded->xmp);
        setProfile(img, "IPTC", decoded->iptc);
        if (decoded->comment) img.comment(std::string(decoded->comment->begin(), decoded->comment->end()));
        if (decoded->hasDensity) {
            img.density(Magick::Geometry(unsigned(decoded->xDensity), unsigned(decoded->yDensity)));
            img.resolutionUnits(decoded->densityUnit == 1   ? Magick::PixelsPerInchResolution
                                : decoded->densityUnit == 2 ? Magick::PixelsPerCentimeterResolution
                                                            : Magick::UndefinedResolution);
        }
        s.replaceImage(img);
    } catch (...) {
        try {
            rethrowAsImagingError(s.fileName, ErrorCategory::InvalidArgument);
        } catch (const ImagingError& e) {
            s.lastError = e.vbNumber();
            throw;
        }
    }
    return true;
}

} // namespace qv::imaging
