// JPEG header facts and reduced-scale 8-bit decoding through libjpeg, with warnings treated as refusal.
#include "imaging/jpegreader.h"

#include "imaging/exiforientation.h"

#include <algorithm>
#include <array>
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

// A Huffman table segment as libjpeg checks it when it reads it and when a scan first uses it: table
// numbers, counts within the segment, codes that fit their lengths, DC symbols of at most 15 bits.
bool huffmanTablesSound(std::span<const uint8_t> seg, std::array<bool, 8>& defined) {
    size_t i = 0;
    while (i < seg.size()) {
        if (seg.size() - i < 17) return false;
        const int index = seg[i] & 0x0F, isAc = seg[i] >> 4;
        if (index > 3 || isAc > 1) return false;
        size_t count = 0, code = 0;
        for (int bits = 1; bits <= 16; ++bits) {
            count += seg[i + size_t(bits)];
            code += seg[i + size_t(bits)];
            if (code >= (size_t(1) << bits)) return false;
            code <<= 1;
        }
        i += 17;
        if (count > 256 || count > seg.size() - i) return false;
        if (!isAc)
            for (size_t k = 0; k < count; ++k)
                if (seg[i + k] > 15) return false;
        i += count;
        defined[size_t(isAc * 4 + index)] = true;
    }
    return true;
}

// Walks every marker of the file, stepping over the entropy-coded data, and checks what libjpeg checks
// of each later table and scan header. GM's header read of a progressive file decodes all its scans, so
// a damaged later table fails the load there; a file that fails here goes to GM for the same verdict.
// A file cut short passes (libjpeg only warns of it).
bool laterSegmentsSound(std::span<const uint8_t> d) {
    std::array<bool, 8> defined{}; // DC tables 0..3, AC tables 0..3
    bool progressive = false, seenFrame = false;
    int frameComponents = 0;
    size_t i = 2;
    while (i + 4 <= d.size()) {
        if (d[i] != 0xFF) return false;
        const uint8_t marker = d[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const size_t len = size_t(d[i + 2]) << 8 | d[i + 3];
        if (len < 2 || i + 2 + len > d.size()) return true; // cut short
        const std::span<const uint8_t> seg = d.subspan(i + 4, len - 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (seenFrame || seg.size() < 6) return false;
            seenFrame = true;
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            frameComponents = seg[5];
        } else if (marker == 0xC4) {
            if (!huffmanTablesSound(seg, defined)) return false;
        } else if (marker == 0xDA) {
            if (!seenFrame || seg.empty()) return false;
            const size_t n = seg[0];
            if (n < 1 || n > 4 || int(n) > frameComponents || seg.size() != 2 * n + 4) return false;
            const int ss = seg[2 * n + 1], se = seg[2 * n + 2], ah = seg[2 * n + 3] >> 4,
                      al = seg[2 * n + 3] & 15;
            if (progressive) {
                const bool dc = ss == 0;
                if ((dc && se != 0) || (!dc && (ss > se || se > 63 || n != 1)) || (ah != 0 && al != ah - 1) ||
                    al > 13)
                    return false;
            }
            // The tables the scan decodes with: DC and AC in a sequential scan; in a progressive one the
            // DC table for a first DC scan, the AC table for AC scans, none for DC refinement.
            const bool usesDc = !progressive || (ss == 0 && ah == 0);
            const bool usesAc = !progressive || ss > 0;
            for (size_t k = 0; k < n; ++k) {
                const size_t td = seg[2 + 2 * k] >> 4, ta = seg[2 + 2 * k] & 15;
                if (td > 3 || ta > 3 || (usesDc && !defined[td]) || (usesAc && !defined[4 + ta]))
                    return false;
            }
            // Step over the entropy-coded data to the next marker.
            i += 2 + len;
            while (i + 1 < d.size()) {
                const void* ff = std::memchr(d.data() + i, 0xFF, d.size() - i - 1);
                if (!ff) return true; // cut short
                i = size_t(static_cast<const uint8_t*>(ff) - d.data());
                const uint8_t next = d[i + 1];
                if (next != 0 && !(next >= 0xD0 && next <= 0xD7)) break;
                i += 2;
            }
            continue;
        }
        i += 2 + len;
    }
    return true;
}

} // namespace

std::optional<JpegFacts> readJpegFacts(std::span<const uint8_t> data) {
    ErrorManager err{};
    jpeg_decompress_struct cinfo{};
    setUp(err, cinfo);
    std::optional<JpegFacts> facts;
    if (readHeader(err, cinfo, data, false) && cinfo.image_width > 0 && cinfo.image_height > 0 &&
        cinfo.data_precision == 8 && cinfo.arith_code == FALSE && laterSegmentsSound(data)) {
        JpegFacts f;
        f.width = int(cinfo.image_width);
        f.height = int(cinfo.image_height);
        f.components = cinfo.num_components;
        f.grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
        f.orientation = exifOrientation(exifOf(cinfo));
        if (cinfo.saw_JFIF_marker && cinfo.X_density != 1 && cinfo.Y_density != 1) {
            f.hasDensity = true;
            f.densityUnit = cinfo.density_unit;
            f.xDensity = cinfo.X_density;
            f.yDensity = cinfo.Y_density;
        }
        facts = f;
    }
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

namespace {

// Decodes at a scale of eighths/8 (1..8).
std::optional<DecodedJpeg> decodeAtEighths(std::span<const uint8_t> data, int eighths) {
    ErrorManager err{};
    jpeg_decompress_struct cinfo{};
    setUp(err, cinfo);
    std::optional<DecodedJpeg> result;
    const bool usable = readHeader(err, cinfo, data, true) && cinfo.data_precision == 8 &&
                        (cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr ||
                         cinfo.jpeg_color_space == JCS_RGB);
    if (usable && eighths >= 1 && eighths <= 8) {
        cinfo.scale_num = unsigned(eighths);
        cinfo.scale_denom = 8;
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

} // namespace

int jpegScaleEighths(unsigned width, unsigned height, unsigned minWidth, unsigned minHeight) {
    if (minWidth == 0 || minHeight == 0) return 0;
    // GraphicsMagick's choice: the denominator is the whole factor by which the file exceeds the hint
    // on its tighter side; libjpeg does the smallest scale of eighths that is not below 1/denominator.
    const double factor = std::min(double(width) / minWidth, double(height) / minHeight);
    if (factor < 1.0) return 8;
    const unsigned denom = unsigned(std::min(factor, 64.0));
    return int(std::clamp((8u + denom - 1) / denom, 1u, 8u));
}

std::optional<DecodedJpeg> decodeJpegAtEighths(std::span<const uint8_t> data, int eighths) {
    return decodeAtEighths(data, eighths);
}

} // namespace qv::imaging
