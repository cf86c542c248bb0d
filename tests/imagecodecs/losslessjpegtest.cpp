// Tests of the lossless JPEG codec: exact round trips, real files, damaged input.
#include "imaging/codecs/losslessjpeg.h"
#include "imaging/codecs/codecutil.h"
#include "testimages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../sharedcorpus.h"

namespace qv::imaging::codecs {
namespace {

using testing::makeTestImage;
using testing::readFile;

TEST(LosslessJpeg, RoundTripIsExactForEveryPredictorDepthAndLayout) {
    struct Layout {
        int channels;
        int bits;
    };
    for (const Layout layout : {Layout{1, 8}, Layout{3, 8}, Layout{1, 16}, Layout{3, 16}, Layout{4, 8},
                                Layout{2, 12}, Layout{1, 2}}) {
        const PixelBuffer image = makeTestImage(23, 17, layout.channels, layout.bits);
        for (int predictor = 1; predictor <= 7; ++predictor) {
            for (bool optimal : {true, false}) {
                SCOPED_TRACE("channels " + std::to_string(layout.channels) + ", bits " +
                             std::to_string(layout.bits) + ", predictor " + std::to_string(predictor) +
                             (optimal ? ", optimal" : ", standard"));
                LosslessJpegOptions options;
                options.predictor = predictor;
                options.optimalHuffman = optimal;
                const std::vector<uint8_t> bytes = encodeLosslessJpeg(image, options);
                const LosslessJpegInfo info = probeLosslessJpeg(bytes);
                EXPECT_EQ(info.predictor, predictor);
                EXPECT_EQ(info.precision, layout.bits);
                const PixelBuffer back = decodeLosslessJpeg(bytes);
                ASSERT_EQ(back.width, image.width);
                ASSERT_EQ(back.height, image.height);
                ASSERT_EQ(back.channels, image.channels);
                ASSERT_EQ(back.bitsPerSample, image.bitsPerSample);
                ASSERT_EQ(back.samples, image.samples);
            }
        }
    }
}

TEST(LosslessJpeg, RestartIntervalsAndPointTransform) {
    const PixelBuffer image = makeTestImage(31, 20, 3, 16, 7);
    for (int rows : {1, 3, 7}) {
        LosslessJpegOptions options;
        options.predictor = 4;
        options.restartRows = rows;
        const std::vector<uint8_t> bytes = encodeLosslessJpeg(image, options);
        EXPECT_EQ(decodeLosslessJpeg(bytes).samples, image.samples) << "restart every " << rows << " rows";
    }
    LosslessJpegOptions options;
    options.predictor = 6;
    options.pointTransform = 3;
    const PixelBuffer back = decodeLosslessJpeg(encodeLosslessJpeg(image, options));
    for (size_t i = 0; i < image.samples.size(); ++i)
        ASSERT_EQ(back.samples[i], (image.samples[i] >> 3) << 3) << "sample " << i;
}

// Splits one of our single-scan files into its segments: marker and contents (for SOS, the header
// followed by the entropy-coded data up to the next marker).
std::vector<std::pair<uint8_t, std::vector<uint8_t>>> segments(const std::vector<uint8_t>& f) {
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> out;
    size_t p = 2;
    while (p + 4 <= f.size() && f[p + 1] != 0xd9) {
        const uint8_t m = f[p + 1];
        const size_t len = (f[p + 2] << 8) | f[p + 3];
        size_t end = p + 2 + len;
        if (m == 0xda)
            while (!(f[end] == 0xff && f[end + 1] != 0x00))
                ++end;
        out.emplace_back(m, std::vector<uint8_t>(f.begin() + static_cast<std::ptrdiff_t>(p + 4),
                                                 f.begin() + static_cast<std::ptrdiff_t>(end)));
        p = end;
    }
    return out;
}

// Three grey encodings of the planes of a colour image, spliced into one frame with one scan per
// component (each with its own table and predictor), decode to the colour image.
TEST(LosslessJpeg, DecodesNonInterleavedScans) {
    const PixelBuffer image = makeTestImage(17, 11, 3, 12, 5);
    std::vector<uint8_t> file{0xff, 0xd8, 0xff, 0xc3, 0x00, 17,   12, 0, 11,   0, 17,
                              3,    1,    0x11, 0,    2,    0x11, 0,  3, 0x11, 0};
    for (int c = 0; c < 3; ++c) {
        PixelBuffer plane(image.width, image.height, 1, image.bitsPerSample);
        for (size_t i = 0; i < plane.samples.size(); ++i)
            plane.samples[i] = image.samples[i * 3 + c];
        for (auto& [marker, body] : segments(encodeLosslessJpeg(plane, {.predictor = 2 + c * 2}))) {
            if (marker == 0xc4) body[0] = static_cast<uint8_t>(c); // table number
            if (marker == 0xda) {
                body[1] = static_cast<uint8_t>(c + 1);  // component
                body[2] = static_cast<uint8_t>(c << 4); // its table
            }
            if (marker != 0xc4 && marker != 0xda) continue;
            const size_t headerLen = marker == 0xda ? 8 : body.size() + 2;
            file.insert(file.end(), {0xff, marker, static_cast<uint8_t>(headerLen >> 8),
                                     static_cast<uint8_t>(headerLen)});
            file.insert(file.end(), body.begin(), body.end());
        }
    }
    file.insert(file.end(), {0xff, 0xd9});
    EXPECT_EQ(decodeLosslessJpeg(file).samples, image.samples);
}

TEST(LosslessJpeg, OptimalTablesCompressBetterThanRawSamples) {
    PixelBuffer smooth(256, 64, 1, 16);
    for (int y = 0; y < smooth.height; ++y)
        for (int x = 0; x < smooth.width; ++x)
            smooth.at(x, y) = static_cast<uint16_t>(x * 200 + y * 90);
    const auto bytes = encodeLosslessJpeg(smooth, {.predictor = 4});
    EXPECT_LT(bytes.size(), smooth.samples.size() / 4);
}

// Real files written by other encoders. The four 16-bit files hold one picture coded with four
// different predictors, so their decoded samples must agree exactly.
TEST(LosslessJpeg, DecodesCorpusFiles) {
    QV_REQUIRE_SHARED("corpus");
    const std::string dir = std::string(QV_SHARED_DIR) + "/corpus/valid/ljp/";
    const PixelBuffer eight = decodeLosslessJpeg(readFile(dir + "jpeg_lossless_sel1-8bit.jpg"));
    EXPECT_EQ(eight.width, 512);
    EXPECT_EQ(eight.height, 512);
    EXPECT_EQ(eight.channels, 1);
    EXPECT_EQ(eight.bitsPerSample, 8);
    // Value range of the decoded pictures (a wrong predictor or sign rule drifts far outside it).
    const auto [lo8, hi8] = std::minmax_element(eight.samples.begin(), eight.samples.end());
    EXPECT_EQ(*lo8, 2);
    EXPECT_EQ(*hi8, 162);

    PixelBuffer first;
    for (int sel : {1, 2, 4, 7}) {
        SCOPED_TRACE("selection value " + std::to_string(sel));
        const std::vector<uint8_t> bytes = readFile(dir + "jpeg_lossless_sel" + std::to_string(sel) + ".jpg");
        const LosslessJpegInfo info = probeLosslessJpeg(bytes);
        EXPECT_EQ(info.predictor, sel);
        const PixelBuffer img = decodeLosslessJpeg(bytes);
        EXPECT_EQ(img.width, 256);
        EXPECT_EQ(img.height, 256);
        EXPECT_EQ(img.bitsPerSample, 16);
        const auto [lo, hi] = std::minmax_element(img.samples.begin(), img.samples.end());
        EXPECT_EQ(*lo, 1024);
        EXPECT_EQ(*hi, 1284);
        if (first.empty())
            first = img;
        else
            EXPECT_EQ(img.samples, first.samples);
        // Our encoder must reproduce the decoded picture exactly.
        EXPECT_EQ(decodeLosslessJpeg(encodeLosslessJpeg(img, {.predictor = sel})).samples, img.samples);
    }
}

// Every cut of a valid file, and every single-byte change in its header and first data, must end in a
// decoded image or a CodecError; a cut inside the scan data must be reported, not padded silently.
TEST(LosslessJpeg, DamagedInputIsRejectedCleanly) {
    const PixelBuffer image = makeTestImage(12, 9, 3, 8, 3);
    const std::vector<uint8_t> bytes = encodeLosslessJpeg(image, {.predictor = 5, .restartRows = 2});
    for (size_t cut = 0; cut + 2 < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(decodeLosslessJpeg(part), CodecError) << "cut at " << cut;
    }
    for (size_t i = 2; i < std::min<size_t>(bytes.size(), 200); ++i) {
        for (uint8_t v : {uint8_t{0x00}, uint8_t{0xff}, static_cast<uint8_t>(bytes[i] ^ 0x55)}) {
            std::vector<uint8_t> bad = bytes;
            bad[i] = v;
            try {
                const PixelBuffer out = decodeLosslessJpeg(bad);
                EXPECT_EQ(out.samples.size(), static_cast<size_t>(out.width) * out.height * out.channels);
            } catch (const CodecError&) {
            }
        }
    }
}

TEST(LosslessJpeg, DepthRescalingForTheEngine) {
    PixelBuffer twelve(3, 1, 1, 12);
    twelve.samples = {0, 2048, 4095};
    EXPECT_EQ(rescaleDepth(twelve, 16).samples, (std::vector<uint16_t>{0, 32776, 65535}));
    EXPECT_EQ(rescaleDepth(twelve, 8).samples, (std::vector<uint16_t>{0, 128, 255}));
    const PixelBuffer eight = makeTestImage(9, 4, 3, 8);
    EXPECT_EQ(rescaleDepth(rescaleDepth(eight, 16), 8).samples, eight.samples);
}

TEST(LosslessJpeg, RefusesWhatItCannotRepresent) {
    // A baseline (SOF0) frame header: a JPEG, but not a lossless one.
    const std::vector<uint8_t> baseline{0xff, 0xd8, 0xff, 0xc0, 0x00, 0x0b, 0x08, 0x00, 0x10,
                                        0x00, 0x10, 0x01, 0x01, 0x11, 0x00, 0xff, 0xd9};
    EXPECT_FALSE(isLosslessJpeg(baseline));
    try {
        decodeLosslessJpeg(baseline);
        ADD_FAILURE() << "baseline JPEG accepted";
    } catch (const CodecError& e) {
        EXPECT_NE(std::string(e.what()).find("not a lossless JPEG"), std::string::npos) << e.what();
    }
    const std::vector<uint8_t> big = encodeLosslessJpeg(makeTestImage(40, 30, 1, 8));
    EXPECT_TRUE(isLosslessJpeg(big));
    EXPECT_THROW(decodeLosslessJpeg(big, 1000), CodecError);
    EXPECT_NO_THROW(decodeLosslessJpeg(big, 1200));
    EXPECT_THROW(encodeLosslessJpeg(makeTestImage(4, 4, 1, 8), {.predictor = 0}), CodecError);
    EXPECT_THROW(encodeLosslessJpeg(makeTestImage(4, 4, 1, 8), {.predictor = 8}), CodecError);
    EXPECT_THROW(encodeLosslessJpeg(PixelBuffer{}), CodecError);
    EXPECT_THROW(PixelBuffer(-1, 4, 3), CodecError);
}

} // namespace
} // namespace qv::imaging::codecs
