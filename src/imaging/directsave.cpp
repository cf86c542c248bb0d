// Direct saves of JPEGs not yet decoded: libjpeg decode, recorded operations in 8 bits, JPEG or WebP encode.
#include "imaging/directsave.h"

#include "imaging/codecs/resize8.h"
#include "imaging/exiforientation.h"
#include "imaging/jpegreader.h"
#include "imaging/jpegwriter.h"
#include "imaging/webpjxlwriter.h"

#include <algorithm>
#include <string>

namespace qv::imaging {

namespace {

bool plainPendingJpeg(const EngineState& s) {
    return s.directJpeg && s.hasImage && !s.decoded && s.pageNbr == 0 && !s.pendingCrop && s.bpp == 24 &&
           (s.format == FormatJpeg || s.format == FormatJif);
}

// The file of a direct save from the decode; depends on nothing else, so that read-ahead can convert
// the next photos with it.
std::optional<std::vector<uint8_t>> encodeDirect(DecodedJpeg decoded, int orientation,
                                                 const std::vector<DeferredOp>& ops, int code,
                                                 const SaveOptions& o) {
    const bool jpeg = code != FormatWebp;
    if (decoded.channels != 3) return std::nullopt;
    codecs::Image8 photo{decoded.width, decoded.height, 3, std::move(decoded.pixels)};
    std::vector<TextDrawing> texts;
    for (const DeferredOp& op : ops)
        if (const auto* t = std::get_if<TextDrawing>(&op)) texts.push_back(*t);
    // Desaturated (once is all: a second one changes nothing) before turning, on a third of the samples.
    if (texts.empty() && !ops.empty()) photo = {photo.width, photo.height, 1, lightness8(photo.pixels)};
    if (orientation != 1) photo = codecs::orientImage(photo, orientation);
    if (!texts.empty()) drawText8(photo.pixels, photo.width, photo.height, texts);
    // The EXIF block as the decode and the operations leave it on the GM path.
    std::vector<uint8_t> exif = std::move(decoded.exif);
    if (!exif.empty() && orientation != 1) exif = exifWithUprightOrientation(exif);
    if (!exif.empty() && (orientation != 1 || !ops.empty()))
        exif = exifForEditedImage(exif, uint32_t(photo.width), uint32_t(photo.height));

    // A greyscale JPEG takes the lightness as it is (a grey save comes after a desaturation only).
    if (photo.channels == 1 && !(jpeg && o.jpgGrayscale)) {
        std::vector<uint8_t> rgb(photo.pixels.size() * 3);
        for (size_t i = 0; i < photo.pixels.size(); ++i)
            rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = photo.pixels[i];
        photo = {photo.width, photo.height, 3, std::move(rgb)};
    }
    NumericLocaleGuard locale;
    if (!jpeg) {
        ModernWriteOptions mo;
        mo.quality = o.jpgLumFactor;
        mo.exif = exif;
        mo.icc = decoded.icc;
        mo.xmp = decoded.xmp;
        return encodeWebp(photo.pixels, photo.width, photo.height, 3, mo);
    }
    const std::vector<uint8_t> upright = exifWithUprightOrientation(exif);
    JpegWriteOptions jo = jpegWriteOptions(o);
    jo.exif = upright;
    jo.icc = decoded.icc;
    jo.xmp = decoded.xmp;
    jo.photoshop = decoded.iptc;
    return encodeJpeg(photo.pixels, photo.width, photo.height, photo.channels, jo);
}

// Names the target type and every save setting a direct conversion's file depends on.
std::string conversionKey(int code, const SaveOptions& o, bool desaturated, bool autoOrient) {
    std::string key;
    for (const int v : {code, o.jpgLumFactor, o.jpgChromFactor, int(o.jpgSubSampling), int(o.jpgProgressive),
                        int(o.jpgGrayscale), int(desaturated), int(autoOrient)})
        key += std::to_string(v) + ' ';
    return key;
}

} // namespace

JpegWriteOptions jpegWriteOptions(const SaveOptions& o) {
    JpegWriteOptions jo;
    jo.lumQuality = o.jpgLumFactor;
    jo.chromQuality = o.jpgChromFactor;
    jo.subsampling = o.jpgSubSampling;
    jo.progressive = o.jpgProgressive;
    return jo;
}

bool canDefer(const EngineState& s) {
    return plainPendingJpeg(s) && !s.keepUndo && !s.area.on;
}

void defer(EngineState& s, const char* operation, DeferredOp op) {
    s.requireWithinLimit(operation, s.width, s.height);
    s.deferredOps.push_back(std::move(op));
    s.undo.reset();
    s.separationSource.reset();
    s.lastError = 0;
    s.changed();
}

std::optional<std::vector<uint8_t>> tryDirectSave(EngineState& s, int code, const SaveOptions& o) {
    if (!plainPendingJpeg(s) || (code != FormatJpeg && code != FormatJif && code != FormatWebp))
        return std::nullopt;
    // GM keeps 16 bits between operations: text drawn over desaturated pixels (or the other way round)
    // would round differently in 8 bits, so such chains take GM's way.
    const auto texts = std::count_if(s.deferredOps.begin(), s.deferredOps.end(), [](const DeferredOp& op) {
        return std::holds_alternative<TextDrawing>(op);
    });
    if (texts > 0 && size_t(texts) != s.deferredOps.size()) return std::nullopt;
    // A plain conversion (desaturated or not) is the same for every photo of a run: read-ahead may have
    // done it already, and does the next ones.
    const bool conversion = texts == 0;
    const bool desaturated = !s.deferredOps.empty() && conversion;
    // A greyscale JPEG is written straight only from desaturated pixels.
    if (code != FormatWebp && o.jpgGrayscale && !desaturated) return std::nullopt;
    const bool autoOrient = s.init[int(InitSetting::AutoOrient)];
    const std::string key = conversion ? conversionKey(code, o, desaturated, autoOrient) : std::string();
    if (conversion && s.readAhead)
        if (auto done = s.readAhead->takeConverted(s.fileName, s.pending, key);
            done && done->orientation == s.pendingOrientation)
            return std::move(done->file);
    std::optional<DecodedJpeg> decoded;
    if (s.readAhead) {
        decoded = s.readAhead->takeDecoded(s.fileName, s.pending, 8);
        s.readAhead->noteRequest(ReadAhead::kWholePhoto, ReadAhead::kWholePhoto);
    }
    if (!decoded) decoded = decodeJpegAtEighths(s.pending, 8);
    if (!decoded) return std::nullopt;
    std::optional<std::vector<uint8_t>> file =
        encodeDirect(std::move(*decoded), s.pendingOrientation, s.deferredOps, code, o);
    if (file && conversion && s.readAhead)
        s.readAhead->noteConversion(
            key,
            [=](std::span<const uint8_t> bytes, const DecodedJpeg& d) -> std::optional<ReadAhead::Converted> {
                const std::optional<JpegFacts> facts = readJpegFacts(bytes);
                if (!facts) return std::nullopt;
                const int orientation = autoOrient ? facts->orientation : 1;
                const std::vector<DeferredOp> ops =
                    desaturated ? std::vector<DeferredOp>{Desaturation{}} : std::vector<DeferredOp>{};
                auto converted = encodeDirect(d, orientation, ops, code, o);
                if (!converted) return std::nullopt;
                return ReadAhead::Converted{std::move(*converted), orientation};
            });
    return file;
}

} // namespace qv::imaging
