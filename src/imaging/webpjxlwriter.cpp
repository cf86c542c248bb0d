// WebP through libwebp's advanced API and libwebpmux for the metadata chunks; JPEG XL through libjxl's
// encoder with the colour profile in the codestream and EXIF and XMP in boxes.
#include "imaging/webpjxlwriter.h"

#include <jxl/encode.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace qv::imaging {

namespace {

// The TIFF structure of an EXIF block, without the "Exif\0\0" header JPEG puts before it.
std::span<const uint8_t> bareExif(std::span<const uint8_t> exif) {
    // The size is tested first so that memcmp never reads past the end of a short block. A block
    // holding nothing but the header comes back empty, and the callers then write no EXIF.
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) return exif.subspan(6);
    return exif;
}

// cjxl's mapping of a JPEG-like quality to a butteraugli distance.
float distanceFromQuality(int quality) {
    const double q = std::clamp(quality, 1, 100);
    // From 30 up the distance is linear: quality 90 gives 0.1 + 10 * 0.09 = 1.0 and 30 gives 6.4.
    // Below 30 it grows exponentially: 25 gives 6.4 + 2.5 / 6.25 = 6.8 and 20 gives 7.4.
    return float(q >= 30 ? 0.1 + (100 - q) * 0.09 : 6.4 + std::pow(2.5, (30 - q) / 5.0) / 6.25);
}

} // namespace

// Encodes a bare bitstream into memory first and builds a metadata container around it only when
// there is something to put in. o.orientation is not read here, so any orientation has to travel
// in the EXIF block.
std::vector<uint8_t> encodeWebp(std::span<const uint8_t> pixels, int width, int height, int channels,
                                const ModernWriteOptions& o) {
    if (width <= 0 || height <= 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION)
        throw std::runtime_error("WebP cannot hold an image of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels");
    // The product is taken in size_t because it could overflow int. A buffer longer than needed is
    // accepted; the surplus is not read.
    if ((channels != 3 && channels != 4) || pixels.size() < size_t(width) * size_t(height) * size_t(channels))
        throw std::runtime_error("WebP encoder given a malformed pixel buffer");
    WebPConfig config;
    WebPPicture picture;
    // Both calls fill the structs with defaults, so fields may only be set after them.
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture))
        throw std::runtime_error("WebP encoder library version mismatch");
    config.quality = float(std::clamp(o.quality, 1, 100));
    // In lossless mode libwebp reads quality as compression effort, so 100 then means the smallest
    // file it can find, not less loss.
    config.lossless = o.quality >= 100;
    // 0 lets libwebp alter the colour beneath fully transparent pixels to save bytes; RGB input
    // has no such pixels.
    config.exact = channels == 4 ? 0 : 1;
    // libwebp's default method (4), as the other converters use it; a second thread for the analysis
    // (the bytes do not depend on it).
    config.thread_level = 1;
    // Must be set before the import, which otherwise converts the pixels to subsampled YUV;
    // lossless encoding needs ARGB.
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    // The last argument of the import is the row stride in bytes, with no padding. A failed import
    // skips the encoding.
    const int ok = (channels == 4 ? WebPPictureImportRGBA(&picture, pixels.data(), width * 4)
                                  : WebPPictureImportRGB(&picture, pixels.data(), width * 3)) &&
                   WebPEncode(&config, &picture);
    const int error = picture.error_code;
    WebPPictureFree(&picture);
    // The writer owns its memory, so the bytes are copied out before it is cleared. Success is
    // tested only afterwards, so that a failed encode releases both the picture and the writer
    // too.
    std::vector<uint8_t> bitstream(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    if (!ok) throw std::runtime_error("WebP encoding failed (libwebp error " + std::to_string(error) + ")");
    const std::span<const uint8_t> exif = bareExif(o.exif);
    if (exif.empty() && o.icc.empty() && o.xmp.empty()) return bitstream;

    // Metadata chunks: "ICCP", "EXIF" and "XMP " (with the blank), as the container description names them.
    std::unique_ptr<WebPMux, void (*)(WebPMux*)> mux(WebPMuxNew(), WebPMuxDelete);
    const WebPData image{bitstream.data(), bitstream.size()};
    if (!mux || WebPMuxSetImage(mux.get(), &image, 1) != WEBP_MUX_OK)
        throw std::runtime_error("WebP metadata could not be added");
    // The final 1 has the mux copy the data. An empty block adds no chunk.
    auto chunk = [&](const char* id, std::span<const uint8_t> data) {
        if (data.empty()) return;
        const WebPData d{data.data(), data.size()};
        if (WebPMuxSetChunk(mux.get(), id, &d, 1) != WEBP_MUX_OK)
            throw std::runtime_error(std::string("WebP chunk ") + id + " could not be added");
    };
    chunk("ICCP", o.icc);
    chunk("EXIF", exif);
    chunk("XMP ", o.xmp);
    WebPData assembled;
    WebPDataInit(&assembled);
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
        throw std::runtime_error("WebP file could not be assembled");
    // The assembled bytes belong to libwebp and are released by WebPDataClear, hence the copy.
    std::vector<uint8_t> out(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return out;
}

// Sets the encoder up in the order libjxl demands: basic info, then alpha and colour, then the
// frame and boxes, and only then pulls the output.
std::vector<uint8_t> encodeJxl(std::span<const uint8_t> pixels, int width, int height, int channels, int bits,
                               const ModernWriteOptions& o) {
    if (width <= 0 || height <= 0)
        throw std::runtime_error("JPEG XL cannot hold an image of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels");
    if (channels < 1 || channels > 4 || (bits != 8 && bits != 16) ||
        pixels.size() < size_t(width) * size_t(height) * size_t(channels) * size_t(bits / 8))
        throw std::runtime_error("JPEG XL encoder given a malformed pixel buffer");
    std::unique_ptr<JxlEncoder, void (*)(JxlEncoder*)> enc(JxlEncoderCreate(nullptr), JxlEncoderDestroy);
    if (!enc) throw std::runtime_error("not enough memory for the JPEG XL encoder");
    auto check = [](JxlEncoderStatus s, const char* what) {
        if (s != JXL_ENC_SUCCESS) throw std::runtime_error(std::string("JPEG XL encoding failed: ") + what);
    };
    const bool lossless = o.quality >= 100;
    const bool alpha = channels == 2 || channels == 4;
    const std::span<const uint8_t> exif = bareExif(o.exif);
    // Boxes need the container format, which must be requested before any output is produced;
    // without metadata it is not asked for.
    if (!exif.empty() || !o.xmp.empty()) check(JxlEncoderUseBoxes(enc.get()), "boxes");

    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(width);
    info.ysize = uint32_t(height);
    info.bits_per_sample = uint32_t(bits);
    // Alpha is not a colour channel in JPEG XL: RGBA is 3 colour channels plus 1 extra, grey+alpha
    // 1 plus 1.
    info.num_color_channels = channels <= 2 ? 1 : 3;
    info.num_extra_channels = alpha ? 1 : 0;
    info.alpha_bits = alpha ? uint32_t(bits) : 0;
    // A profile other than the decoder's default must be kept exactly; lossless keeps the samples as they
    // are.
    info.uses_original_profile = lossless || !o.icc.empty() ? JXL_TRUE : JXL_FALSE;
    // Only recorded; the samples are passed on unturned.
    info.orientation = JxlOrientation(std::clamp(o.orientation, 1, 8));
    check(JxlEncoderSetBasicInfo(enc.get(), &info), "basic info");
    if (alpha) {
        JxlExtraChannelInfo extra;
        JxlEncoderInitExtraChannelInfo(JXL_CHANNEL_ALPHA, &extra);
        extra.bits_per_sample = uint32_t(bits);
        check(JxlEncoderSetExtraChannelInfo(enc.get(), 0, &extra), "alpha channel");
    }
    if (!o.icc.empty()) {
        check(JxlEncoderSetICCProfile(enc.get(), o.icc.data(), o.icc.size()), "colour profile");
    } else {
        JxlColorEncoding colour;
        JxlColorEncodingSetToSRGB(&colour, channels <= 2 ? JXL_TRUE : JXL_FALSE);
        check(JxlEncoderSetColorEncoding(enc.get(), &colour), "colour encoding");
    }
    // The encoder owns these settings and frees them with itself.
    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(enc.get(), nullptr);
    if (lossless)
        check(JxlEncoderSetFrameLossless(frame, JXL_TRUE), "lossless");
    else
        check(JxlEncoderSetFrameDistance(frame, distanceFromQuality(o.quality)), "quality");
    // Here alpha does count as an interleaved channel. The trailing 0 means rows follow each other
    // without padding.
    const JxlPixelFormat format{uint32_t(channels), bits == 16 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                JXL_NATIVE_ENDIAN, 0};
    check(JxlEncoderAddImageFrame(frame, &format, pixels.data(),
                                  size_t(width) * size_t(height) * size_t(channels) * size_t(bits / 8)),
          "image");
    if (!exif.empty()) {
        // The Exif box starts with the offset of the TIFF header within the rest: 0.
        std::vector<uint8_t> box(4, 0);
        box.insert(box.end(), exif.begin(), exif.end());
        check(JxlEncoderAddBox(enc.get(), "Exif", box.data(), box.size(), JXL_FALSE), "EXIF box");
    }
    if (!o.xmp.empty())
        check(JxlEncoderAddBox(enc.get(), "xml ", o.xmp.data(), o.xmp.size(), JXL_FALSE), "XMP box");
    // Declares that no frame or box follows; without it the encoder cannot finish the stream.
    JxlEncoderCloseInput(enc.get());

    std::vector<uint8_t> out(65536);
    uint8_t* next = out.data();
    size_t avail = out.size();
    for (;;) {
        const JxlEncoderStatus s = JxlEncoderProcessOutput(enc.get(), &next, &avail);
        if (s == JXL_ENC_SUCCESS) break;
        if (s != JXL_ENC_NEED_MORE_OUTPUT) throw std::runtime_error("JPEG XL encoding failed");
        // resize may move the buffer, so the position is kept as an offset and next is rebuilt
        // from it. With 65000 of 65536 bytes used, the buffer grows to 131072 and avail becomes
        // 66072.
        const size_t used = size_t(next - out.data());
        out.resize(out.size() * 2);
        next = out.data() + used;
        avail = out.size() - used;
    }
    // Cuts off the unused tail of the last doubling.
    out.resize(size_t(next - out.data()));
    return out;
}

} // namespace qv::imaging
