// Reading a batch run's next photos ahead: the worker's decodes and conversions are used only for the
// very bytes the engine read, and every result (pixels, files, errors) is the same with read-ahead on
// and off.
#include "enginetestutil.h"

#include "imaging/readahead.h"

#include <thread>

namespace qv::imaging::test {
namespace {

namespace fs = std::filesystem;

TEST(ReadAhead, DecodesTheNextPhotosAndHandsThemOnlyForTheSameBytes) {
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(dir.file("p" + std::to_string(i) + ".jpg"));
        writeBytes(files.back(), colourJpeg(320, 240, 0, uint8_t(i * 40)));
    }
    ReadAhead ahead;
    ahead.setFiles(files);
    ahead.noteRequest(80, 60); // a quarter of 320 x 240
    ahead.loading(files[0]);
    // Nothing beyond three photos ahead.
    EXPECT_FALSE(ahead.takeDecoded(files[4], readBytes(files[4]), 2));
    // The next photo, made at the noted scale, is the decode the engine would make.
    const auto bytes1 = readBytes(files[1]);
    const auto made = ahead.takeDecoded(files[1], bytes1, 2);
    ASSERT_TRUE(made);
    const auto own = decodeJpegAtEighths(bytes1, 2);
    ASSERT_TRUE(own);
    EXPECT_EQ(made->width, 80);
    EXPECT_EQ(made->pixels, own->pixels);
    // Taken once; another scale or other bytes get nothing.
    EXPECT_FALSE(ahead.takeDecoded(files[1], bytes1, 2));
    ahead.loading(files[1]);
    EXPECT_FALSE(ahead.takeDecoded(files[2], bytes1, 2));
    ahead.loading(files[2]);
    EXPECT_FALSE(ahead.takeDecoded(files[3], readBytes(files[3]), 4));
    // Nothing for a photo not in the list.
    EXPECT_FALSE(ahead.takeDecoded(dir.file("other.jpg"), bytes1, 2));
    ahead.setFiles({});
}

// Read-ahead holds at most a quarter of the memory budget: a photo whose file and pixels do not fit a
// worker's share of it is left for the engine to read; one that fits is decoded ahead.
TEST(ReadAhead, HoldsNoMoreThanAQuarterOfTheBudget) {
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 2; ++i) {
        files.push_back(dir.file("b" + std::to_string(i) + ".jpg"));
        writeBytes(files.back(), colourJpeg(320, 240, 0, uint8_t(i * 90)));
    }
    // A quarter of 320 x 240 at three bytes a pixel, plus the file.
    const int64_t need = int64_t(80) * 60 * 3 + int64_t(fs::file_size(files[1]));
    for (const bool fits : {false, true}) {
        ReadAhead ahead;
        // Each of the three workers gets a third of the quarter.
        ahead.setMemoryBudget(fits ? need * 12 : need * 12 - 12 * 64);
        ahead.setFiles(files);
        ahead.noteRequest(80, 60);
        ahead.loading(files[0]);
        EXPECT_EQ(bool(ahead.takeDecoded(files[1], readBytes(files[1]), 2)), fits) << fits;
        ahead.setFiles({});
    }
}

// What a run does to photo i after loading it; returns the type to save it as.
using Chain = std::function<int(MagickEngine&, size_t)>;

int squareThumbnail(MagickEngine& e, size_t i) {
    const int side = std::min(e.facts().width, e.facts().height);
    e.crop((e.facts().width - side) / 2, (e.facts().height - side) / 2, side, side);
    if (i % 3 == 2)
        e.picResize(100, 100);
    else
        e.resize(40, 40);
    return FormatJpeg;
}

// Whole-photo conversions, which the workers do ahead; a setting changes on the way.
int greyCopy(MagickEngine& e, size_t i) {
    e.adjustHSL(0, -100, 0);
    setField<&SaveOptions::jpgGrayscale>(e, true);
    setField<&SaveOptions::jpgProgressive>(e, i >= 4);
    return FormatJpeg;
}
int webpCopy(MagickEngine& e, size_t i) {
    setField<&SaveOptions::jpgLumFactor>(e, i == 2 ? 60 : 30);
    return FormatWebp;
}

// The chain over the files, read ahead or not; each result file's bytes, or the error.
std::vector<std::string> runChain(const std::vector<std::string>& files, bool ahead, const TempDir& out,
                                  const std::function<void(size_t)>& beforeLoad, const Chain& chain) {
    MagickEngine e;
    e.setUndoKept(false);
    e.setInitSetting(InitSetting::DeferredDecode, true);
    e.setInitSetting(InitSetting::AutoOrient, true);
    if (ahead) e.setReadAheadFiles(files);
    std::vector<std::string> results;
    for (size_t i = 0; i < files.size(); ++i) {
        beforeLoad(i);
        try {
            e.load(files[i]);
            const int type = chain(e, i);
            const std::string name = out.file(std::to_string(i) + (ahead ? "a.out" : "b.out"));
            setField<&SaveOptions::fileName>(e, name);
            setField<&SaveOptions::fileType>(e, type);
            e.saveFile();
            const auto bytes = readBytes(name);
            results.emplace_back(bytes.begin(), bytes.end());
        } catch (const ImagingError& err) {
            results.push_back(std::to_string(err.vbNumber()) + " " + err.what());
        }
    }
    e.setReadAheadFiles({});
    return results;
}

TEST(ReadAhead, ResultsAreTheSameByteForByteWithAndWithoutIt) {
    TempDir dir, out;
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(dir.file("p" + std::to_string(i) + ".jpg"));
        writeBytes(files.back(), colourJpeg(400 + 16 * i, 300, 0, uint8_t(i * 30)));
    }
    const std::string photos = kShared + "/photos";
    if (fs::is_directory(photos))
        for (const auto& entry : fs::directory_iterator(photos))
            if (entry.path().extension() == ".jpg") files.push_back(entry.path().string());
    const std::vector<std::string> fixtures(files.begin(), files.begin() + 6);
    // Between the photos the run changes what is on disk: a later photo rewritten (after the worker
    // may have read it), one removed, one cut short.
    const size_t rewritten = 3, removed = 4, cut = 5;
    const auto script = [&](size_t i) {
        if (i == rewritten - 1) writeBytes(files[rewritten], colourJpeg(500, 280, 0, 99));
        if (i == removed - 1) fs::remove(files[removed]);
        if (i == cut - 1) {
            auto b = readBytes(files[cut]);
            b.resize(b.size() / 2);
            writeBytes(files[cut], b);
        }
    };
    const auto restore = [&] {
        for (size_t i = rewritten; i <= cut; ++i)
            writeBytes(files[i], colourJpeg(400 + 16 * int(i), 300, 0, uint8_t(i * 30)));
    };
    // WebP on the fixtures only: its encoder takes a second a camera photo.
    const struct {
        const char* name;
        Chain chain;
        const std::vector<std::string>& files;
    } chains[] = {{"thumbnails", squareThumbnail, files},
                  {"grey copies", greyCopy, files},
                  {"WebP", webpCopy, fixtures}};
    for (const auto& c : chains) {
        SCOPED_TRACE(c.name);
        const auto plain = runChain(c.files, false, out, script, c.chain);
        restore();
        const auto ahead = runChain(c.files, true, out, script, c.chain);
        restore();
        ASSERT_EQ(plain.size(), ahead.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            SCOPED_TRACE(c.files[i]);
            EXPECT_TRUE(plain[i] == ahead[i]) << plain[i].substr(0, 80) << " / " << ahead[i].substr(0, 80);
        }
        EXPECT_EQ(plain[removed].substr(0, 3), "53 ");
    }
}

} // namespace
} // namespace qv::imaging::test
