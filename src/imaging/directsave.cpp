// Direct saves of JPEGs not yet decoded: libjpeg decode, recorded operations in 8 bits, JPEG or WebP encode.
#include "imaging/directsave.h"

#include "imaging/codecs/resize8.h"
#include "imaging/exiforientation.h"
#include "imaging/jpegreader.h"
#include "imaging/jpegwriter.h"
#include "imaging/webpjxlwriter.h"

namespace qv::imaging {

namespace {

bool plainPendingJpeg(const EngineState& s) {
    return s.directJpeg && s.hasImage && !s.decoded && s.pageNbr == 0 && !s.pendingCrop && s.bpp == 24 &&
           (s.format == FormatJpeg || s.format == FormatJif);
}

// Whether every pixel is grey after the recorded operations: a desaturation after which only grey
// text was drawn.
bool greyAfter(const std::vector<DeferredOp>& ops) {
    bool grey = false;
    for (const DeferredOp& op : ops) {
        if (const auto* t = std::get_if<TextDrawing>(&op))
            grey = grey && redOf(t->colour) == greenOf(t->colour) && greenOf(t->colour) == blueOf(t->colour);
        else
            grey = true;
    }
    return grey;
}

} // namespace

bool canDefer(const EngineState& s) {
    return plainPendingJpeg(s) && !s.keepUndo && !s.areaOn;
}

void defer(EngineState& s, DeferredOp op) {
    s.deferredOps.push_back(std::move(op));
    s.undo.reset();
    s.separationSource.reset();
    s.lastError = 0;
    s.changed();
}

std::optional<std::vector<uint8_t>> tryDirectSave(EngineState& s, int code, const SaveOptions& o) {
    if (!plainPendingJpeg(s) || (code != FormatJpeg && code != FormatJif && code != FormatWebp))
        return std::nullopt;
    const bool jpeg = code != FormatWebp;
    if (jpeg && o.jpgGrayscale && !greyAfter(s.deferredOps)) return std::nullopt;
    // GM keeps 16 bits between operations: text drawn over desaturated pixels (or the other way round)
    // would round differently in 8 bits, so such chains take GM's way.
    std::vector<TextDrawing> texts;
    for (const DeferredOp& op : s.deferredOps)
        if (const auto* t = std::get_if<TextDrawing>(&op)) texts.push_back(*t);
    if (!texts.empty() && texts.size() != s.deferredOps.size()) return std::nullopt;
    std::optional<DecodedJpeg> decoded;
    if (s.readAhead) {
        decoded = s.readAhead->takeDecoded(s.fileName, s.pending, 8);
        s.readAhead->noteRequest(ReadAhead::kWholePhoto, ReadAhead::kWholePhoto);
    }
    if (!decoded) decoded = decodeJpegAtEighths(s.pending, 8);
    if (!decoded || decoded->channels != 3) return std::nullopt;

    codecs::Image8 photo{decoded->width, decoded->height, 3, std::move(decoded->pixels)};
    if (s.pendingOrientation != 1) photo = codecs::orientImage(photo, s.pendingOrientation);
    if (!texts.empty())
        drawText8(photo.pixels, photo.width, photo.height, texts);
    else if (!s.deferredOps.empty())
        desaturate8(photo.pixels); // once is all: a second desaturation changes nothing
    // The EXIF block as the decode and the operations leave it on the GM path.
    std::vector<uint8_t> exif = std::move(decoded->exif);
    if (!exif.empty() && s.pendingOrientation != 1) exif = exifWithUprightOrientation(exif);
    if (!exif.empty() && (s.pendingOrientation != 1 || !s.deferredOps.empty()))
        exif = exifForEditedImage(exif, uint32_t(photo.width), uint32_t(photo.height));

    NumericLocaleGuard locale;
    if (!jpeg) {
        ModernWriteOptions mo;
        mo.quality = o.jpgLumFactor;
        mo.exif = exif;
        mo.icc = decoded->icc;
        mo.xmp = decoded->xmp;
        return encodeWebp(photo.pixels, photo.width, photo.height, 3, mo);
    }
    if (o.jpgGrayscale) {
        for (size_t i = 0, n = size_t(photo.width) * size_t(photo.height); i < n; ++i)
            photo.pixels[i] = photo.pixels[3 * i];
        photo.pixels.resize(size_t(photo.width) * size_t(photo.height));
    }
    const std::vector<uint8_t> upright = exifWithUprightOrientation(exif);
    JpegWriteOptions jo;
    jo.lumQuality = o.jpgLumFactor;
    jo.chromQuality = o.jpgChromFactor;
    jo.subsampling = o.jpgSubSampling;
    jo.progressive = o.jpgProgressive;
    jo.exif = upright;
    jo.icc = decoded->icc;
    jo.xmp = decoded->xmp;
    jo.photoshop = decoded->iptc;
    return encodeJpeg(photo.pixels, photo.width, photo.height, o.jpgGrayscale ? 1 : 3, jo);
}

} // namespace qv::imaging
