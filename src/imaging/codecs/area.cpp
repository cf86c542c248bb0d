// Processing-area helpers and drawing-mode raster operations.
#include "imaging/codecs/area.h"

#include "imaging/codecs/codecutil.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace qv::imaging::codecs {

Rect clipToImage(const Rect& area, int width, int height) {
    const int64_t x0 = std::max<int64_t>(area.x, 0), y0 = std::max<int64_t>(area.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{area.x} + area.width, width);
    const int64_t y1 = std::min<int64_t>(int64_t{area.y} + area.height, height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

PixelBuffer cropRegion(const PixelBuffer& image, const Rect& area) {
    validate(image, "area");
    const Rect r = clipToImage(area, image.width, image.height);
    if (r.empty()) throw CodecError("the area lies outside the image");
    PixelBuffer out(r.width, r.height, image.channels, image.bitsPerSample);
    const size_t rowSamples = static_cast<size_t>(r.width) * static_cast<size_t>(image.channels);
    for (int y = 0; y < r.height; ++y)
        std::copy_n(image.samples.begin() + static_cast<std::ptrdiff_t>(image.index(r.x, r.y + y)),
                    rowSamples, out.samples.begin() + static_cast<std::ptrdiff_t>(out.index(0, y)));
    return out;
}

void pasteRegion(PixelBuffer& dst, const PixelBuffer& src, int x, int y) {
    validate(dst, "area");
    validate(src, "area");
    if (dst.channels != src.channels || dst.bitsPerSample != src.bitsPerSample)
        throw CodecError("area: the pasted pixels have another layout than the image");
    const Rect r = clipToImage({x, y, src.width, src.height}, dst.width, dst.height);
    if (r.empty()) return;
    const size_t rowSamples = static_cast<size_t>(r.width) * static_cast<size_t>(dst.channels);
    for (int row = 0; row < r.height; ++row)
        std::copy_n(src.samples.begin() + static_cast<std::ptrdiff_t>(src.index(r.x - x, r.y - y + row)),
                    rowSamples, dst.samples.begin() + static_cast<std::ptrdiff_t>(dst.index(r.x, r.y + row)));
}

void applyToArea(PixelBuffer& image, const Rect& area, const std::function<void(PixelBuffer&)>& op) {
    const Rect r = clipToImage(area, image.width, image.height);
    if (r == Rect{0, 0, image.width, image.height}) {
        op(image);
        return;
    }
    PixelBuffer part = cropRegion(image, r);
    op(part);
    if (part.width != r.width || part.height != r.height)
        throw CodecError("area: the operation changed the size of the area");
    pasteRegion(image, part, r.x, r.y);
}

void applyRasterOp(PixelBuffer& image, const std::vector<uint8_t>& coverage, const std::vector<uint16_t>& pen,
                   int mode) {
    validate(image, "drawing mode");
    if (mode < 1 || mode > 16)
        throw std::invalid_argument("the drawing mode must be 1 to 16, not " + std::to_string(mode));
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    const int nc = image.hasAlpha() ? image.channels - 1 : image.channels;
    if (coverage.size() != pixels) throw std::invalid_argument("the coverage needs one value per pixel");
    if (pen.size() < static_cast<size_t>(nc))
        throw std::invalid_argument("the pen needs one value per colour channel");
    const uint32_t ones = static_cast<uint32_t>(image.maxValue());
    auto rop = [&](uint32_t p, uint32_t d) -> uint32_t {
        switch (static_cast<RasterOp>(mode)) {
        case RasterOp::Black: return 0;
        case RasterOp::NotMergePen: return ~(p | d);
        case RasterOp::MaskNotPen: return d & ~p;
        case RasterOp::NotCopyPen: return ~p;
        case RasterOp::MaskPenNot: return p & ~d;
        case RasterOp::Invert: return ~d;
        case RasterOp::XorPen: return p ^ d;
        case RasterOp::NotMaskPen: return ~(p & d);
        case RasterOp::MaskPen: return p & d;
        case RasterOp::NotXorPen: return ~(p ^ d);
        case RasterOp::Nop: return d;
        case RasterOp::MergeNotPen: return d | ~p;
        case RasterOp::CopyPen: return p;
        case RasterOp::MergePenNot: return p | ~d;
        case RasterOp::MergePen: return p | d;
        case RasterOp::White: return ones;
        }
        return d;
    };
    const size_t step = static_cast<size_t>(image.channels);
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t cov = coverage[i];
        if (cov == 0) continue;
        for (int c = 0; c < nc; ++c) {
            uint16_t& s = image.samples[i * step + static_cast<size_t>(c)];
            const uint32_t target = rop(std::min<uint32_t>(pen[static_cast<size_t>(c)], ones), s) & ones;
            s = static_cast<uint16_t>((s * (255 - cov) + target * cov + 127) / 255);
        }
    }
}

} // namespace qv::imaging::codecs
