// Tests of the bitmap-metafile and DIB reader: exact round trips with our writers, refusal of the rest.
#include "imaging/codecs/metafilereader.h"
#include "imaging/codecs/bmpwriter.h"
#include "imaging/codecs/metafilewriter.h"
#include "imaging/codecs/quantizer.h"
#include "testimages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../sharedcorpus.h"

namespace qv::imaging::codecs {
namespace {

PixelBuffer toRgb8(const PixelBuffer& img) {
    PixelBuffer out(img.width, img.height, 3, 8);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int src = img.channels < 3 ? 0 : c;
                out.at(x, y, c) =
                    static_cast<uint16_t>((img.at(x, y, src) * 255 + img.maxValue() / 2) / img.maxValue());
            }
    return out;
}

TEST(MetafileReader, ReadsOurMetafilesAndDibsExactly) {
    for (int channels : {1, 3, 4}) {
        const PixelBuffer img = testing::makeTestImage(21, 13, channels, channels == 3 ? 16 : 8);
        const std::vector<uint8_t> wmf = encodeWmf(img);
        EXPECT_TRUE(isBitmapMetafile(wmf));
        EXPECT_EQ(decodeBitmapMetafile(wmf).samples, toRgb8(img).samples) << channels << " channels";
    }
    const PixelBuffer photo = testing::makeTestImage(19, 7, 3, 8);
    for (int colors : {2, 16, 200}) {
        const IndexedImage indexed = quantize(photo, {.maxColors = colors});
        EXPECT_EQ(decodeDib(makeIndexedDib(indexed, BmpCompression::None)).samples,
                  expandIndexed(indexed).samples)
            << colors << " colours";
    }
}

TEST(MetafileReader, LeavesOtherMetafilesToARendererAndRejectsDamage) {
    QV_REQUIRE_SHARED("corpus");
    const std::string dir = std::string(QV_SHARED_DIR) + "/corpus/valid/wmf/";
    int vector = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".wmf") continue;
        const auto bytes = testing::readFile(entry.path().string());
        EXPECT_FALSE(isBitmapMetafile(bytes)) << entry.path();
        EXPECT_THROW(decodeBitmapMetafile(bytes), CodecError) << entry.path();
        ++vector;
    }
    EXPECT_GT(vector, 0);
    const std::vector<uint8_t> wmf = encodeWmf(testing::makeTestImage(9, 5, 3, 8));
    for (size_t cut = 0; cut + 6 < wmf.size(); cut += 3) {
        const std::vector<uint8_t> part(wmf.begin(), wmf.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(decodeBitmapMetafile(part), CodecError) << "cut at " << cut;
    }
    EXPECT_THROW(decodeBitmapMetafile(wmf, 20), CodecError) << "pixel limit ignored";
}

} // namespace
} // namespace qv::imaging::codecs
