// Direct JPEG downscale: libjpeg scaled decode, 8-bit Lanczos resize, orientation, then a GM image.
#include "imaging/directdownscale.h"

#include "imaging/codecs/resize8.h"
#include "imaging/exiforientation.h"
#include "imaging/jpegreader.h"

#include <algorithm>

namespace qv::imaging {

namespace {

void setProfile(Magick::Image& img, const char* name, const std::vector<uint8_t>& data) {
    if (!data.empty()) MagickLib::SetImageProfile(img.image(), name, data.data(), data.size());
}

} // namespace

bool tryDirectDownscale(EngineState& s, int w, int h) {
    if (!s.directJpeg || s.keepUndo || !s.hasImage || s.decoded || s.pageNbr > 0) return false;
    if (s.format != FormatJpeg && s.format != FormatJif) return false;
    if (2 * w > s.width || 2 * h > s.height) return false;
    // The same decode margin as the GM path: at least twice the target stays for the filter.
    const bool turned = s.pendingOrientation >= 5;
    const unsigned hw = unsigned(std::min(2 * w, int(s.width))),
                   hh = unsigned(std::min(2 * h, int(s.height)));
    auto decoded = decodeJpegReduced(s.pending, turned ? hh : hw, turned ? hw : hh);
    if (!decoded) return false;

    NumericLocaleGuard locale;
    try {
        codecs::Image8 source{decoded->width, decoded->height, decoded->channels, std::move(decoded->pixels)};
        codecs::Image8 small = codecs::resizeLanczos3(source, turned ? h : w, turned ? w : h);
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
