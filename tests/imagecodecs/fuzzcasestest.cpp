// Replays inputs that once made one of our readers misbehave: each must now decode or raise CodecError.
#include "imaging/codecs/losslessjpeg.h"
#include "imaging/codecs/metafilereader.h"
#include "testimages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../sharedcorpus.h"

namespace qv::imaging::codecs {
namespace {

TEST(FuzzCases, EveryCaseDecodesOrRaisesCodecError) {
    const std::filesystem::path dir(QV_FUZZ_CASES_DIR);
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const std::vector<uint8_t> bytes = testing::readFile(entry.path().string());
        SCOPED_TRACE(name);
        try {
            if (entry.path().extension() == ".ljp") {
                ++replayed;
                const PixelBuffer img = decodeLosslessJpeg(bytes);
                EXPECT_EQ(img.samples.size(), static_cast<size_t>(img.width) * img.height * img.channels);
            } else if (entry.path().extension() == ".wmf") {
                ++replayed;
                const PixelBuffer img = decodeBitmapMetafile(bytes);
                EXPECT_EQ(img.samples.size(), static_cast<size_t>(img.width) * img.height * img.channels);
            }
        } catch (const CodecError&) {
        }
    }
    EXPECT_GT(replayed, 0) << "no fuzz cases found in " << dir;
}

// The shared corpus of damaged files (JPEG, BMP, GIF, ICO, PNG...) is no lossless JPEG and no bitmap
// metafile: each reader must refuse every file with CodecError.
TEST(FuzzCases, SharedBadCorpusIsRefused) {
    QV_REQUIRE_SHARED("corpus");
    const std::filesystem::path dir = std::filesystem::path(QV_SHARED_DIR) / "corpus" / "bad";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".md") continue;
        const std::vector<uint8_t> bytes = testing::readFile(entry.path().string());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_THROW(decodeLosslessJpeg(bytes), CodecError);
        EXPECT_THROW(decodeBitmapMetafile(bytes), CodecError);
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace qv::imaging::codecs
