// Fidelity: files that other readers decode one way must decode the same way here; files we write
// must say what they hold (alpha, grey, orientation, metadata) the way other readers expect.
#include "enginetestutil.h"

#include "imaging/exiforientation.h"
#include "imaging/jpegwriter.h"

namespace qv::imaging::test {
namespace {

namespace fs = std::filesystem;

const std::string kFidelity = kShared + "/corpus/fidelity/";

bool haveFidelityCorpus() {
    return fs::is_directory(kFidelity);
}

#define REQUIRE_FIDELITY_CORPUS()                                                                  \
    if (!haveFidelityCorpus()) GTEST_SKIP() << "no fidelity corpus at " << kFidelity

struct ReadCase {
    const char* file;
    int width, height;
    // Probes: x, y and the expected RGBA there (Pillow's reading, after its EXIF transpose).
    std::vector<std::pair<std::array<int, 2>, std::array<int, 4>>> probes;
    int tolerance;
};

TEST(Fidelity, CorpusFilesReadAsOtherReadersReadThem) {
    REQUIRE_FIDELITY_CORPUS();
    const std::vector<ReadCase> cases = {
        {"rgb32.bmp", 127, 64, {{{0, 0}, {255, 0, 0, 255}}, {{63, 32}, {255, 255, 255, 255}}}, 0},
        {"rgb16.bmp", 127, 64, {{{0, 0}, {255, 0, 0, 255}}, {{63, 32}, {255, 255, 255, 255}}}, 0},
        {"tbrn2c08.png", 32, 32, {{{0, 0}, {255, 255, 255, 0}}, {{16, 16}, {158, 158, 158, 255}}}, 0},
        {"lab.tif", 10, 10, {{{0, 0}, {255, 255, 255, 255}}}, 2},
        {"first_frame_transparency.gif", 75, 50, {{{0, 0}, {255, 0, 0, 0}}, {{37, 25}, {0, 255, 0, 255}}}, 0},
        {"junk_jpeg_header.jpg", 1024, 768, {{{512, 384}, {146, 130, 117, 255}}}, 3},
        {"rgb32rle_top_right.tga", 199, 199, {{{0, 0}, {255, 255, 255, 0}}, {{99, 99}, {255, 0, 0, 249}}}, 0},
        {"g4_orientation_6.tif", 590, 88, {}, 0},
        {"hopper_orientation_6.webp", 128, 128, {{{0, 0}, {22, 20, 62, 255}}, {{127, 127}, {134, 156, 205, 255}}}, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MagickEngine e;
        try {
            e.setFileName(kFidelity + c.file);
        } catch (const ImagingError& err) {
            ADD_FAILURE() << err.reason();
            continue;
        }
        const Rgba8Image img = e.exportRgba8();
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        if (img.width != c.width || img.height != c.height) continue;
        for (const auto& [at, want] : c.probes) {
            const auto got = pixel(img, at[0], at[1]);
            // The colour of a fully transparent pixel is nobody's business.
            for (int k = want[3] == 0 ? 3 : 0; k < 4; ++k)
                EXPECT_NEAR(got[size_t(k)], want[size_t(k)], c.tolerance)
                    << "channel " << k << " at " << at[0] << "," << at[1];
        }
    }
}

} // namespace
} // namespace qv::imaging::test
