// Saving: every writable type round-trips, the save options reach the file, multi-page files keep
// their pages, and a failed save leaves the old file alone.
#include "enginetestutil.h"

#include <malloc.h>
#include <sys/stat.h>

#include <map>

#include "../sharedcorpus.h"

namespace qv::imaging::test {
namespace {

namespace fs = std::filesystem;

MagickEngine& withImage(MagickEngine& e, const Rgba8Image& img) {
    e.importRgba8(img);
    return e;
}

std::vector<uint8_t> saveAs(MagickEngine& e, const TempDir& dir, const std::string& name, int code) {
    setField<&SaveOptions::fileName>(e, dir.file(name));
    setField<&SaveOptions::fileType>(e, code);
    e.saveFile();
    return readBytes(dir.file(name));
}

bool contains(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// First JPEG frame header: {marker, components, sampling factor of component 0}.
std::array<int, 3> jpegFrame(const std::vector<uint8_t>& b) {
    // Walks the segments after the two-byte start marker. A segment's big-endian length counts
    // itself but not the marker, so the next one is 2 + len further on.
    for (size_t i = 2; i + 10 < b.size();) {
        if (b[i] != 0xFF) break;
        const int marker = b[i + 1];
        const size_t len = size_t(b[i + 2]) << 8 | b[i + 3];
        // The range covers the frame types C0 to C3 and stops short of C4, which is a Huffman
        // table. After marker and length come precision, height and width, which puts the
        // component count at 9 and, past the first component's id, its sampling at 11.
        if (marker >= 0xC0 && marker <= 0xC3) return {marker, b[i + 9], b[i + 11]};
        i += 2 + len;
    }
    return {0, 0, 0};
}

// First entry of each quantization table, in file order.
std::vector<int> jpegQuantFirsts(const std::vector<uint8_t>& b) {
    std::vector<int> out;
    for (size_t i = 2; i + 4 < b.size();) {
        // Stops at the start of scan, because the compressed data after it is no longer divided
        // into segments with lengths.
        if (b[i] != 0xFF || b[i + 1] == 0xDA) break;
        const size_t len = size_t(b[i + 2]) << 8 | b[i + 3];
        // One segment may hold several tables, each an id byte and 64 one-byte entries. With two
        // tables the length is 2 + 130 = 132, and p takes the values i + 4 and i + 69. The entry
        // read is at p + 1, past the id.
        if (b[i + 1] == 0xDB)
            for (size_t p = i + 4; p + 65 <= i + 2 + len; p += 65)
                out.push_back(b[p + 1]);
        i += 2 + len;
    }
    return out;
}

// Value of a SHORT tag in the first IFD of a little- or big-endian TIFF.
int tiffTag(const std::vector<uint8_t>& b, int tag) {
    // "MM" at the start means big-endian and "II" little-endian, so the first byte is enough to
    // choose.
    const bool big = b[0] == 'M';
    auto u16 = [&](size_t at) { return big ? b[at] << 8 | b[at + 1] : b[at + 1] << 8 | b[at]; };
    auto u32 = [&](size_t at) {
        return size_t(big ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at));
    };
    // Bytes 4 to 7 of the header hold the offset of the first directory.
    const size_t ifd = u32(4);
    for (int i = 0; i < u16(ifd); ++i) {
        // A directory is a two-byte entry count and then 12 bytes per entry: tag, type, count and
        // value. A SHORT sits in the first two bytes of the value field in either byte order,
        // hence the read at 8.
        const size_t e = ifd + 2 + size_t(i) * 12;
        if (u16(e) == tag) return u16(e + 8);
    }
    // An absent tag gives -1, which no 16-bit value can equal.
    return -1;
}

// Whether the first image of a GIF is stored interlaced; -1 when the stream cannot be walked.
int gifInterlaced(const std::vector<uint8_t>& b) {
    // Signature and screen descriptor together take 13 bytes.
    size_t i = 13;
    if (b.size() < 13) return -1;
    // The top bit announces a global colour table of 3 * 2^(n+1) bytes, n being the low three
    // bits. With n = 7 that is 3 << 8 = 768 bytes, or 256 colours.
    if (b[10] & 0x80) i += 3u << ((b[10] & 7) + 1);
    while (i < b.size()) {
        // The image descriptor has its flags after the separator and 8 bytes of position and size,
        // and 0x40 in them is the interlace bit.
        if (b[i] == 0x2C) return i + 9 < b.size() ? (b[i + 9] & 0x40) != 0 : -1;
        // Besides an image only an extension block may come here. Reaching the trailer without an
        // image therefore also gives -1.
        if (b[i] != 0x21 || i + 2 >= b.size()) return -1;
        i += 2;
        // An extension's data is a chain of sub-blocks, each led by its length, and a zero length
        // ends it. The step after the loop passes that zero.
        while (i < b.size() && b[i] != 0)
            i += size_t(b[i]) + 1;
        ++i;
    }
    return -1;
}

// 48 flat colours in 5x5 blocks: few enough for a palette to hold them exactly.
Rgba8Image blocks(int w, int h) {
    // At 40 x 30 there are 8 columns and 6 rows of blocks, with red reaching 7 * 36 = 252 and
    // green 5 * 51 = 255. A larger picture would wrap around in the byte: column 8 gives 288,
    // stored as 32.
    Rgba8Image img = gradient(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                img.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] =
                    uint8_t(c == 0   ? x / 5 * 36
                            : c == 1 ? y / 5 * 51
                                     : 64);
    return img;
}

Rgba8Image greyRamp(int w, int h) {
    Rgba8Image img = gradient(w, h);
    // Red keeps its old value during this pass, since the average is made from it. The second pass
    // then copies the grey into it.
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        img.pixels[i + 1] = img.pixels[i + 2] = uint8_t((img.pixels[i] + img.pixels[i + 1]) / 2);
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        img.pixels[i] = img.pixels[i + 1];
    return img;
}

// The gradient with alpha falling from opaque at the top to a quarter at the bottom.
Rgba8Image translucent(int w, int h) {
    Rgba8Image img = gradient(w, h);
    // The division needs a height of at least 2. At height 30 the alpha is 255 in row 0, 190 in
    // row 10 and 65 in row 29.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = uint8_t(255 - y * 190 / (h - 1));
    return img;
}

// The source is a key into the test's map of pictures, so a new name needs an entry there too. One
// type may have several rows, for instance to check it with alpha as well.
struct RoundTrip {
    int code;
    const char* source; // gradient, blocks, grey, halves, alpha
    int tolerance;      // largest channel difference allowed
};

TEST(Save, EveryWritableTypeRoundTrips) {
    // Lossless types are exact; lossy ones within a few levels; palette types exact for an image that
    // fits their palette and close after quantising one that does not; PBM and PGM exact for pictures
    // they can hold.
    const RoundTrip cases[] = {
        {FormatBmp, "gradient", 0},   {FormatBmp, "alpha", 0},     {FormatDib, "gradient", 0},
        {FormatGif, "blocks", 0},     {FormatGif, "gradient", 40}, {FormatJpeg, "gradient", 24},
        {FormatTiff, "gradient", 0},  {FormatTiff, "alpha", 0},    {FormatWmf, "gradient", 0},
        {FormatIco, "gradient", 0},   {FormatIco, "alpha", 0},     {FormatDcx, "gradient", 0},
        {FormatJif, "gradient", 24},  {FormatLjp, "gradient", 0},  {FormatLjp, "grey", 0},
        {FormatPbm, "halves", 0},     {FormatPcx, "gradient", 0},  {FormatPgm, "grey", 0},
        {FormatPng, "gradient", 0},   {FormatPng, "alpha", 0},     {FormatPpm, "gradient", 0},
        {FormatRle, "blocks", 0},     {FormatRle, "gradient", 40}, {FormatTga, "gradient", 0},
        {FormatTga, "alpha", 0},      {FormatWpg, "blocks", 0},    {FormatWpg, "gradient", 40},
        {FormatWebp, "gradient", 24}, {FormatJxl, "gradient", 32},
    };
    const std::map<std::string, Rgba8Image> sources = {
        {"gradient", gradient(40, 30)}, {"blocks", blocks(40, 30)},     {"grey", greyRamp(40, 30)},
        {"halves", halves(40, 30)},     {"alpha", translucent(40, 30)},
    };
    // Every type the table says is writable has a case.
    for (const auto& f : formatTable())
        if (f.canWrite && std::none_of(std::begin(cases), std::end(cases),
                                       [&](const RoundTrip& c) { return c.code == f.code; }))
            ADD_FAILURE() << "no round trip for writable type " << f.code << " (" << f.extension << ")";

    TempDir dir;
    for (const auto& c : cases) {
        const std::string name = std::string("a.") + findFormat(c.code)->extension;
        SCOPED_TRACE(name + " " + c.source);
        const Rgba8Image& source = sources.at(c.source);
        MagickEngine e;
        withImage(e, source);
        try {
            saveAs(e, dir, name, c.code);
            MagickEngine back;
            back.load(dir.file(name));
            EXPECT_EQ(back.facts().format, c.code);
            EXPECT_LE(maxDifference(back.exportRgba8(), source), c.tolerance);
        } catch (const ImagingError& err) {
            ADD_FAILURE() << err.what();
        }
    }
    // Types without a writer say so.
    for (const auto& f : formatTable()) {
        if (f.canWrite) continue;
        MagickEngine e;
        withImage(e, sources.at("gradient"));
        try {
            saveAs(e, dir, "x.out", f.code);
            ADD_FAILURE() << "no error for " << f.code;
        } catch (const ImagingError& err) {
            EXPECT_EQ(err.vbNumber(), 321);
        }
    }
}

TEST(Save, DeepPaletteImagesSaveToPaintbrushTypes) {
    QV_REQUIRE_SHARED("corpus");
    // A 16-bit grey PNG arrives as a palette image of far more than 256 entries, which GM's PCX and
    // DCX writers cannot take as it is.
    TempDir dir;
    for (int code : {int(FormatPcx), int(FormatDcx)}) {
        MagickEngine e;
        e.load(kShared + "/corpus/valid/png/basn0g16.png");
        const Rgba8Image before = e.exportRgba8();
        saveAs(e, dir, "deep.out", code);
        MagickEngine back;
        back.load(dir.file("deep.out"));
        EXPECT_LE(maxDifference(back.exportRgba8(), before), 1);
    }
}

TEST(Save, SaveTypeNotTheExtensionDecidesTheFormat) {
    QV_REQUIRE_SHARED("corpus");
    TempDir dir;
    MagickEngine e;
    e.load(kShared + "/corpus/valid/png/basn2c08.png");
    setField<&SaveOptions::fileName>(e, dir.file("looks-like.jpg"));
    e.saveFile();
    const auto bytes = readBytes(dir.file("looks-like.jpg"));
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(bytes[2], 'N');
}

TEST(Save, JpegOptionsReachTheFile) {
    TempDir dir;
    MagickEngine e;
    withImage(e, gradient(64, 48));
    auto frame = jpegFrame(saveAs(e, dir, "base.jpg", FormatJpeg));
    EXPECT_EQ(frame[0], 0xC0);
    EXPECT_EQ(frame[1], 3);
    EXPECT_EQ(frame[2], 0x22); // 4:2:0 by default

    setField<&SaveOptions::jpgSubSampling>(e, 0);
    EXPECT_EQ(jpegFrame(saveAs(e, dir, "444.jpg", FormatJpeg))[2], 0x11);
    setField<&SaveOptions::jpgSubSampling>(e, 1);
    EXPECT_EQ(jpegFrame(saveAs(e, dir, "422.jpg", FormatJpeg))[2], 0x21);
    setField<&SaveOptions::jpgProgressive>(e, true);
    EXPECT_EQ(jpegFrame(saveAs(e, dir, "prog.jpg", FormatJpeg))[0], 0xC2);
    setField<&SaveOptions::jpgProgressive>(e, false);
    setField<&SaveOptions::jpgGrayscale>(e, true);
    EXPECT_EQ(jpegFrame(saveAs(e, dir, "grey.jpg", FormatJpeg))[1], 1);
    setField<&SaveOptions::jpgGrayscale>(e, false);

    setField<&SaveOptions::jpgLumFactor>(e, 95);
    setField<&SaveOptions::jpgChromFactor>(e, 20);
    const auto q = jpegQuantFirsts(saveAs(e, dir, "q.jpg", FormatJpeg));
    ASSERT_EQ(q.size(), 2u);
    EXPECT_LT(q[0], q[1]) << "the chrominance table must be coarser";
    setField<&SaveOptions::jpgChromFactor>(e, 95);
    const auto same = jpegQuantFirsts(saveAs(e, dir, "same.jpg", FormatJpeg));
    EXPECT_LE(same[1], q[1] / 4);
}

TEST(Save, MetadataOfTheSourceIsKept) {
    QV_REQUIRE_SHARED("corpus");
    TempDir dir;
    MagickEngine e;
    e.load(kShared + "/corpus/valid/jpg/oregon-small.jpg");
    // Through a GM operation and one of our own, which rebuilds the image from its pixels.
    e.negate();
    e.posterize(64);
    const auto bytes = saveAs(e, dir, "meta.jpg", FormatJpeg);
    EXPECT_TRUE(contains(bytes, std::string("Exif\0\0", 6)));
    EXPECT_TRUE(contains(bytes, "ICC_PROFILE"));
    EXPECT_TRUE(contains(bytes, "http://ns.adobe.com/xap/1.0/"));
    EXPECT_TRUE(contains(bytes, std::string("Photoshop 3.0\0008BIM", 18)));
    EXPECT_TRUE(contains(saveAs(e, dir, "meta.png", FormatPng), "iCCP"));
    EXPECT_TRUE(contains(saveAs(e, dir, "meta.tif", FormatTiff), "http://ns.adobe.com/xap/1.0/") ||
                contains(readBytes(dir.file("meta.tif")), "x:xmpmeta"));
}

TEST(Save, FormatOptionsReachTheFile) {
    TempDir dir;
    MagickEngine e;
    withImage(e, gradient(40, 30));
    EXPECT_EQ(saveAs(e, dir, "a.png", FormatPng)[28], 0);
    setField<&SaveOptions::pngInterlaced>(e, true);
    EXPECT_EQ(saveAs(e, dir, "i.png", FormatPng)[28], 1);

    const auto gif89 = saveAs(e, dir, "a.gif", FormatGif);
    EXPECT_EQ(std::string(gif89.begin(), gif89.begin() + 6), "GIF89a");
    EXPECT_EQ(gifInterlaced(gif89), 0);
    setField<&SaveOptions::gifInterlaced>(e, true);
    EXPECT_EQ(gifInterlaced(saveAs(e, dir, "i.gif", FormatGif)), 1);
    setField<&SaveOptions::gifInterlaced>(e, false);
    setField<&SaveOptions::gifType>(e, 0);
    const auto gif87 = saveAs(e, dir, "b.gif", FormatGif);
    EXPECT_EQ(std::string(gif87.begin(), gif87.begin() + 6), "GIF87a");
    setField<&SaveOptions::gifType>(e, 1);
    MagickEngine flat;
    withImage(flat, solid(10, 10, 255, 0, 0));
    setField<&SaveOptions::gifTransparent>(flat, true);
    setField<&SaveOptions::gifTColor>(flat, 0x0000FF);
    saveAs(flat, dir, "t.gif", FormatGif);
    MagickEngine back;
    back.load(dir.file("t.gif"));
    EXPECT_EQ(pixel(back.exportRgba8(), 5, 5)[3], 0);

    // PNM plain and raw.
    const std::pair<int, std::string> pnm[] = {{FormatPbm, "P4"}, {FormatPgm, "P5"}, {FormatPpm, "P6"}};
    for (const auto& [code, magic] : pnm) {
        const auto raw = saveAs(e, dir, "raw.pnm", code);
        EXPECT_EQ(std::string(raw.begin(), raw.begin() + 2), magic);
    }
    setField<&SaveOptions::pbmType>(e, 1);
    setField<&SaveOptions::pgmType>(e, 1);
    setField<&SaveOptions::ppmType>(e, 1);
    const std::pair<int, std::string> plain[] = {{FormatPbm, "P1"}, {FormatPgm, "P2"}, {FormatPpm, "P3"}};
    for (const auto& [code, magic] : plain) {
        const auto text = saveAs(e, dir, "plain.pnm", code);
        EXPECT_EQ(std::string(text.begin(), text.begin() + 2), magic);
    }
}

TEST(Save, TiffCompressionCodes) {
    TempDir dir;
    MagickEngine e;
    withImage(e, gradient(32, 32));
    // SaveTIFCompression code -> TIFF Compression tag.
    const std::pair<int, int> codes[] = {{0, 1}, {1, 32773}, {2, 5}, {3, 8}, {4, 7}, {5, 3}, {6, 4}};
    for (const auto& [code, tag] : codes) {
        SCOPED_TRACE(code);
        setField<&SaveOptions::tifCompression>(e, code);
        EXPECT_EQ(tiffTag(saveAs(e, dir, "c.tif", FormatTiff), 259), tag);
    }
    EXPECT_THROW(setField<&SaveOptions::tifCompression>(e, 42), ImagingError);
}

// libtiff skips a byte to put a directory or a value on an even offset; the file must hold a zero
// there, not whatever the heap held, so the same image saves to the same bytes every time. glibc's
// M_PERTURB fills fresh allocations, making a leaked heap byte differ between the two saves (the
// sanitizer build fills them with its own byte, and the single-page case still shows a leak there).
TEST(Save, TiffBytesDoNotDependOnTheHeap) {
    TempDir dir;
    MagickEngine e;
    for (const bool multiPage : {false, true}) {
        SCOPED_TRACE(multiPage);
        std::vector<uint8_t> saves[2];
        for (int i = 0; i < 2; ++i) {
            withImage(e, gradient(31, 7)); // opaque: an odd-sized strip before the directory
            setField<&SaveOptions::multiPage>(e, multiPage);
            fs::remove(dir.file("h.tif"));
            if (multiPage) saveAs(e, dir, "h.tif", FormatTiff);
            mallopt(M_PERTURB, i == 0 ? 0x5A : 0xA5);
            saves[i] = saveAs(e, dir, "h.tif", FormatTiff);
            mallopt(M_PERTURB, 0);
        }
        const auto diff = std::mismatch(saves[0].begin(), saves[0].end(), saves[1].begin(), saves[1].end());
        EXPECT_TRUE(diff.first == saves[0].end() && diff.second == saves[1].end())
            << "first difference at byte " << (diff.first - saves[0].begin()) << " of " << saves[0].size();
    }
}

TEST(Save, MultiPageKeepsThePagesAlreadyInTheFile) {
    TempDir dir;
    for (int code : {int(FormatTiff), int(FormatDcx)}) {
        SCOPED_TRACE(code);
        const std::string name = code == FormatTiff ? "pages.tif" : "pages.dcx";
        MagickEngine e;
        const uint8_t shades[] = {30, 120, 220};
        for (int i = 0; i < 3; ++i) {
            const uint8_t s = shades[i];
            withImage(e, solid(12 + i, 8, s, s, s));
            setField<&SaveOptions::multiPage>(e, true);
            saveAs(e, dir, name, code);
        }
        EXPECT_EQ(e.numPages(dir.file(name)), 3);
        for (int page = 0; page < 3; ++page) {
            MagickEngine r;
            setField<&LoadOptions::page>(r, page);
            r.load(dir.file(name));
            EXPECT_EQ(r.facts().width, 12 + page);
            EXPECT_NEAR(pixel(r.exportRgba8(), 3, 3)[0], shades[page], 1);
        }
        // Without SaveMultiPage the file is replaced by the one page.
        setField<&SaveOptions::multiPage>(e, false);
        saveAs(e, dir, name, code);
        EXPECT_EQ(e.numPages(dir.file(name)), 1);
    }
}

TEST(Save, PageCountOfSinglePageAndSignatureLessFiles) {
    QV_REQUIRE_SHARED("corpus");
    MagickEngine e;
    // A TGA file has no signature at its start, so the count has to work without one.
    EXPECT_EQ(e.numPages(kShared + "/corpus/valid/tga/targa.tga"), 1);
    EXPECT_EQ(e.numPages(kShared + "/corpus/valid/tga/200x32_la_bl_rle.tga"), 1);
    EXPECT_EQ(e.numPages(kShared + "/corpus/valid/png/basn2c08.png"), 1);
    // An icon file may hold several sizes, so only the lower bound is checked.
    EXPECT_GE(e.numPages(kShared + "/corpus/valid/ico/hopper.ico"), 1);
    try {
        e.numPages(kShared + "/corpus/valid/none.tif");
        FAIL() << "no error";
    } catch (const ImagingError& err) {
        // 53 is Visual Basic's "File not found".
        EXPECT_EQ(err.vbNumber(), 53);
    }
}

TEST(Save, GifSaveLeavesTheImageUnchanged) {
    TempDir dir;
    MagickEngine e;
    withImage(e, gradient(64, 64));
    const int before = e.uniqueColors();
    // With 256 colours or fewer the GIF palette could hold them all, and the comparison below
    // would prove nothing.
    ASSERT_GT(before, 256);
    saveAs(e, dir, "q.gif", FormatGif);
    // The reduction to a palette must happen on a copy: the engine's own image keeps its colours
    // for later operations and saves.
    EXPECT_EQ(e.uniqueColors(), before);
}

TEST(Save, FailedSaveLeavesTheOldFileAndReportsTheError) {
    TempDir dir;
    MagickEngine e;
    withImage(e, gradient(20, 20));
    saveAs(e, dir, "keep.png", FormatPng);
    const auto original = readBytes(dir.file("keep.png"));
    ::chmod(dir.file("keep.png").c_str(), 0640);

    // The writer fails: the error reaches the caller, the file is untouched.
    e.setFileWriter([](const std::string& path, std::span<const uint8_t>) {
        throw ImagingError(ErrorCategory::DiskFull, path, "No space left on device");
    });
    e.negate();
    setField<&SaveOptions::fileName>(e, dir.file("keep.png"));
    try {
        e.saveFile();
        FAIL() << "no error";
    } catch (const ImagingError& err) {
        EXPECT_EQ(err.vbNumber(), 61);
    }
    EXPECT_EQ(e.lastError(), 61);
    EXPECT_EQ(readBytes(dir.file("keep.png")), original);

    // The default writer replaces the file, keeps its permissions and writes through a link.
    e.setFileWriter(nullptr);
    fs::create_symlink(dir.file("keep.png"), dir.file("link.png"));
    setField<&SaveOptions::fileName>(e, dir.file("link.png"));
    e.saveFile();
    EXPECT_TRUE(fs::is_symlink(dir.file("link.png")));
    EXPECT_NE(readBytes(dir.file("keep.png")), original);
    struct stat st {};
    ::stat(dir.file("keep.png").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A missing folder is error 76 and leaves nothing behind.
    setField<&SaveOptions::fileName>(e, dir.file("none/x.png"));
    try {
        e.saveFile();
        FAIL() << "no error";
    } catch (const ImagingError& err) {
        EXPECT_EQ(err.vbNumber(), 76);
    }
    int files = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2); // keep.png and link.png, no temp file
}

TEST(Save, FormatListHasOneLinePerType) {
    const std::string text = formatListText();
    EXPECT_NE(text.find("10\tljp\tyes\tyes\t"), std::string::npos);
    EXPECT_NE(text.find("14\tpic\tno\tno\t"), std::string::npos);
    // The lookup must accept an extension with or without its dot, in capitals, and in the longer
    // spellings.
    EXPECT_EQ(formatFromExtension(".JPEG"), FormatJpeg);
    EXPECT_EQ(formatFromExtension("tiff"), FormatTiff);
}

} // namespace
} // namespace qv::imaging::test
