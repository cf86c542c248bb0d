// Reading a batch run's next photos ahead: the worker's decodes are used only for the very bytes the
// engine read, and every result (pixels, files, errors) is the same with read-ahead on and off.
#include "enginetestutil.h"

#include "imaging/jpegwriter.h"
#include "imaging/readahead.h"

#include <thread>

namespace qv::imaging::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> photoJpeg(int w, int h, int shade) {
    const Rgba8Image img = textured(w, h);
    std::vector<uint8_t> samples;
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        samples.insert(samples.end(), {img.pixels[i], uint8_t(img.pixels[i + 1] ^ shade), img.pixels[i + 2]});
    JpegWriteOptions o;
    return encodeJpeg(samples, w, h, 3, o);
}

TEST(ReadAhead, DecodesTheNextPhotosAndHandsThemOnlyForTheSameBytes) {
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(dir.file("p" + std::to_string(i) + ".jpg"));
        writeBytes(files.back(), photoJpeg(320, 240, i * 40));
    }
    ReadAhead ahead;
    ahead.setFiles(files);
    ahead.noteRequest(80, 60); // a quarter of 320 x 240
    ahead.loading(files[0]);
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
    // Nothing beyond two photos ahead, and nothing for a photo not in the list.
    ahead.loading(files[0]);
    EXPECT_FALSE(ahead.takeDecoded(files[3], readBytes(files[3]), 2));
    EXPECT_FALSE(ahead.takeDecoded(dir.file("other.jpg"), bytes1, 2));
    ahead.setFiles({});
}

// The square thumbnail chain over the files, read ahead or not; each result file's bytes, or the error.
std::vector<std::string> thumbnails(const std::vector<std::string>& files, bool ahead, const TempDir& out,
                                    const std::function<void(size_t)>& beforeLoad) {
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
            const int side = std::min(e.facts().width, e.facts().height);
            e.crop((e.facts().width - side) / 2, (e.facts().height - side) / 2, side, side);
            if (i % 3 == 2)
                e.picResize(100, 100);
            else
                e.resize(40, 40);
            const std::string name = out.file(std::to_string(i) + (ahead ? "a.jpg" : "b.jpg"));
            setField<&SaveOptions::fileName>(e, name);
            setField<&SaveOptions::fileType>(e, FormatJpeg);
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
        writeBytes(files.back(), photoJpeg(400 + 16 * i, 300, i * 30));
    }
    const std::string photos = kShared + "/photos";
    if (fs::is_directory(photos))
        for (const auto& entry : fs::directory_iterator(photos))
            if (entry.path().extension() == ".jpg") files.push_back(entry.path().string());
    // Between the photos the run changes what is on disk: a later photo rewritten (after the worker
    // may have read it), one removed, one cut short.
    const size_t rewritten = 3, removed = 4, cut = 5;
    const auto script = [&](size_t i) {
        if (i == rewritten - 1) writeBytes(files[rewritten], photoJpeg(500, 280, 99));
        if (i == removed - 1) fs::remove(files[removed]);
        if (i == cut - 1) {
            auto b = readBytes(files[cut]);
            b.resize(b.size() / 2);
            writeBytes(files[cut], b);
        }
    };
    const auto restore = [&] {
        for (size_t i = rewritten; i <= cut; ++i)
            writeBytes(files[i], photoJpeg(400 + 16 * int(i), 300, int(i) * 30));
    };
    const auto plain = thumbnails(files, false, out, script);
    restore();
    const auto ahead = thumbnails(files, true, out, script);
    ASSERT_EQ(plain.size(), ahead.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_TRUE(plain[i] == ahead[i]) << plain[i].substr(0, 80) << " / " << ahead[i].substr(0, 80);
    }
    EXPECT_EQ(plain[removed].substr(0, 3), "53 ");
}

} // namespace
} // namespace qv::imaging::test
