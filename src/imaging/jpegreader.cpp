// JPEG header facts and reduced-scale 8-bit decoding through libjpeg, with warnings treated as refusal.
#include "imaging/jpegreader.h"

#include "imaging/exiforientation.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace qv::imaging {

namespace {

// libjpeg reports errors by longjmp; a warning (corrupt data it could step over) sets the flag, because
// GraphicsMagick turns some of those into errors and the caller must then hear GraphicsMagick's words.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool warned;
};

void onError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    if (level < 0) reinterpret_cast<ErrorManager*>(cinfo->err)->warned = true;
}

bool startsWith(const jpeg_saved_marker_ptr m, const char* prefix, size_t n) {
    return m->data_length >= n && std::memcmp(m->data, prefix, n) == 0;
}

void saveMarkers(jpeg_decompress_struct& cinfo, bool all) {
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (!all) return;
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 13, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
}

std::span<const uint8_t> exifOf(const jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && startsWith(m, "Exif", 4)) return {m->data, m->data_length};
    return {};
}

// Kept free of objects with destructors: libjpeg leaves by longjmp.
bool readHeader(ErrorManager& err, jpeg_decompress_struct& cinfo, std::span<const uint8_t> data, bool all) {
    if (setjmp(err.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    saveMarkers(cinfo, all);
    return jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK && !err.warned;
}

void setUp(ErrorManager& err, jpeg_decompress_struct& cinfo) {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    err.warned = false;
}

bool decodeRows(ErrorManager& err, jpeg_decompress_struct& cinfo, DecodedJpeg& out) {
    if (setjmp(err.jump)) return false;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + size_t(cinfo.output_scanline) * stride;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&cinfo);
    return !err.warned;
}

} // namespace

std::optional<JpegFacts> readJpegFacts(std::span<const uint8_t> data) {
    ErrorManager err{};
    jpeg_decompress_struct cinfo{};
    setUp(err, cinfo);
    std::optional<JpegFacts> facts;
    if (readHeader(err, cinfo, data, false) && cinfo.image_width > 0 && cinfo.image_height > 0 &&
        cinfo.data_precision == 8) {
        JpegFacts f;
        f.width = int(cinfo.image_width);
        f.height = int(cinfo.image_height);
        f.components = cinfo.num_components;
        f.grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
        f.orientation = exifOrientation(exifOf(cinfo));
        facts = f;
    }
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

std::optional<DecodedJpeg> decodeJpegReduced(std::span<const uint8_t> data, unsigned minWidth,
                                             unsigned minHeight) {
    ErrorManager err{};
    jpeg_decompress_struct cinfo{};
    setUp(err, cinfo);
    std::optional<DecodedJpeg> result;
    const bool usable = readHeader(err, cinfo, data, true) && cinfo.data_precision == 8 &&
                        (cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr ||
                         cinfo.jpeg_color_space == JCS_RGB) &&
                        minWidth > 0 && minHeight > 0;
    if (usable) {
        // GraphicsMagick's choice: the denominator is the whole factor by which the file exceeds the
        // hint on its tighter side, and libjpeg rounds it to the scale it can do.
        const double factor =
            std::min(double(cinfo.image_width) / minWidth, double(cinfo.image_height) / minHeight);
        if (factor >= 1.0) {
            cinfo.scale_num = 1;
            cinfo.scale_denom = unsigned(factor);
        }
        cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_calc_output_dimensions(&cinfo);
        DecodedJpeg out;
        out.width = int(cinfo.output_width);
        out.height = int(cinfo.output_height);
        out.channels = cinfo.output_components;
        out.pixels.resize(size_t(out.width) * size_t(out.height) * size_t(out.channels));
        for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
            const uint8_t* p = m->data;
            const size_t n = m->data_length;
            if (m->marker == JPEG_APP0 + 1 && startsWith(m, "Exif", 4)) {
                if (out.exif.empty()) out.exif.assign(p, p + n);
            } else if (m->marker == JPEG_APP0 + 1 && startsWith(m, "http:", 5)) {
                // The packet follows the namespace name and its terminating NUL.
                const void* nul = std::memchr(p, 0, n);
                if (nul && out.xmp.empty()) {
                    const size_t skip = size_t(static_cast<const uint8_t*>(nul) - p) + 1;
                    out.xmp.assign(p + skip, p + n);
                }
            } else if (m->marker == JPEG_APP0 + 2 && n > 14 && startsWith(m, "ICC_PROFILE", 12)) {
                out.icc.insert(out.icc.end(), p + 14, p + n);
            } else if (m->marker == JPEG_APP0 + 13 && n > 14 && startsWith(m, "Photoshop ", 10)) {
                out.iptc.insert(out.iptc.end(), p + 14, p + n);
            } else if (m->marker == JPEG_COM) {
                if (!out.comment) out.comment.emplace();
                out.comment->insert(out.comment->end(), p, p + n);
            }
        }
        if (cinfo.saw_JFIF_marker && cinfo.X_density != 1 && cinfo.Y_density != 1) {
            out.hasDensity = true;
            out.densityUnit = cinfo.density_unit;
            out.xDensity = cinfo.X_density;
            out.yDensity = cinfo.Y_density;
        }
        if (decodeRows(err, cinfo, out)) result = std::move(out);
    }
    jpeg_destroy_decompress(&cinfo);
    return result;
}

} // namespace qv::imaging
