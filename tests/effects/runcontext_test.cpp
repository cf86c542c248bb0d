// The batch run's save rules (output folder, if-exists, plan) and the metadata removal on a built
// JPEG and PNG whose EXIF holds a GPS directory, an owner and serial numbers.
#include "effects/metadatastrip.h"
#include "effects/runcontext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv::effects {
namespace {

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RunContextTest, OutDirKeepsSubfoldersIfExistsRulesAndThePlanWritesNothing) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in"));
    const std::vector<uint8_t> bytes{1, 2, 3};
    RunContext c;
    c.rules.outDir = dir.filePath(QStringLiteral("out"));
    c.beginPhoto(3, 9, in + QStringLiteral("/sub/deeper/p.jpg"), in);
    EXPECT_EQ(c.photoIndex(), 3);
    EXPECT_EQ(c.photoCount(), 9);
    EXPECT_EQ(c.targetFor(QStringLiteral("/elsewhere/name.png")),
              c.rules.outDir + QStringLiteral("/sub/deeper/name.png"));
    c.save("/elsewhere/name.png", bytes);
    EXPECT_EQ(read(c.rules.outDir + QStringLiteral("/sub/deeper/name.png")), QByteArray("\1\2\3"));

    // Without a base folder the name goes straight into the output folder.
    c.beginPhoto(1, 1, in + QStringLiteral("/sub/p.jpg"), QString());
    EXPECT_EQ(c.targetFor(QStringLiteral("/x/name.png")), c.rules.outDir + QStringLiteral("/name.png"));

    c.beginPhoto(1, 1, in + QStringLiteral("/sub/deeper/p.jpg"), in);
    c.rules.ifExists = IfExists::Skip;
    c.save("/elsewhere/name.png", bytes);
    ASSERT_EQ(c.saves().size(), 1);
    EXPECT_TRUE(c.saves()[0].skipped);
    c.rules.ifExists = IfExists::Rename;
    c.save("/elsewhere/name.png", bytes);
    c.save("/elsewhere/name.png", bytes);
    EXPECT_EQ(QDir(c.rules.outDir + QStringLiteral("/sub/deeper")).entryList(QDir::Files),
              (QStringList{QStringLiteral("name (2).png"), QStringLiteral("name (3).png"),
                           QStringLiteral("name.png")}));

    // A plan records; a second planned save of the same name counts as taken for rename.
    RunContext plan;
    plan.rules.plan = true;
    plan.rules.ifExists = IfExists::Rename;
    plan.beginPhoto(1, 2, dir.filePath(QStringLiteral("a.jpg")), QString());
    plan.save(dir.filePath(QStringLiteral("new.jpg")).toStdString(), bytes);
    plan.save(dir.filePath(QStringLiteral("new.jpg")).toStdString(), bytes);
    ASSERT_EQ(plan.saves().size(), 2);
    EXPECT_EQ(plan.saves()[1].target, dir.filePath(QStringLiteral("new (2).jpg")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.jpg"))));
}

// A little-endian TIFF block: IFD0 {Make, Artist, ExifIFD, GPSIFD}, Exif IFD {BodySerialNumber,
// ExposureTime-like ASCII}, GPS IFD {GPSLatitudeRef "N", a GPS text}.
std::vector<uint8_t> exifBlock() {
    std::vector<uint8_t> b(8 + 2 + 4 * 12 + 4 + 2 + 2 * 12 + 4 + 2 + 2 * 12 + 4 + 64, 0);
    auto u16 = [&](size_t at, uint32_t v) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    };
    auto u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    auto text = [&](size_t at, const char* s) {
        for (size_t i = 0; s[i]; ++i)
            b[at + i] = uint8_t(s[i]);
    };
    b[0] = b[1] = 'I';
    u16(2, 42);
    u32(4, 8);
    const size_t ifd0 = 8, exif = ifd0 + 2 + 4 * 12 + 4, gps = exif + 2 + 2 * 12 + 4,
                 data = gps + 2 + 2 * 12 + 4;
    auto entry = [&](size_t ifd, int i, uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        const size_t e = ifd + 2 + 12 * size_t(i);
        u16(e, tag), u16(e + 2, type), u32(e + 4, count), u32(e + 8, value);
    };
    u16(ifd0, 4);
    entry(ifd0, 0, 0x010F, 2, 8, uint32_t(data)); // Make
    text(data, "MAKERCO");
    entry(ifd0, 1, 0x013B, 2, 10, uint32_t(data + 8)); // Artist
    text(data + 8, "OWNERNAME");
    entry(ifd0, 2, 0x8769, 4, 1, uint32_t(exif));
    entry(ifd0, 3, 0x8825, 4, 1, uint32_t(gps));
    u16(exif, 2);
    entry(exif, 0, 0xA431, 2, 10, uint32_t(data + 20)); // BodySerialNumber
    text(data + 20, "SERIAL123");
    entry(exif, 1, 0x9290, 2, 10, uint32_t(data + 32)); // SubSecTime
    text(data + 32, "SUBSECOND");
    u16(gps, 2);
    entry(gps, 0, 0x0001, 2, 2, 'N');
    entry(gps, 1, 0x001B, 7, 10, uint32_t(data + 44)); // GPSProcessingMethod
    text(data + 44, "GPSMETHOD");
    return b;
}

std::vector<uint8_t> segment(uint8_t marker, const std::string& id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> s{0xFF, marker, 0, 0};
    s.insert(s.end(), id.begin(), id.end());
    s.insert(s.end(), body.begin(), body.end());
    s[2] = uint8_t((s.size() - 2) >> 8);
    s[3] = uint8_t(s.size() - 2);
    return s;
}

std::vector<uint8_t> jpeg() {
    std::vector<uint8_t> f{0xFF, 0xD8};
    for (const auto& s :
         {segment(0xE0, std::string("JFIF\0", 5), {1, 1}),
          segment(0xE1, std::string("Exif\0\0", 6), exifBlock()),
          segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29), {'X', 'M', 'P', 'G', 'P', 'S'}),
          segment(0xE2, "ICC_PROFILE", {'I', 'C', 'C'}), segment(0xFE, "COMMENTTEXT", {})})
        f.insert(f.end(), s.begin(), s.end());
    for (const int c : {0xFF, 0xDA, 0x00, 0x02, int('S'), int('C'), int('A'), int('N'), 0xFF, 0xD9})
        f.push_back(uint8_t(c));
    return f;
}

bool has(const std::vector<uint8_t>& f, const std::string& text) {
    return std::search(f.begin(), f.end(), text.begin(), text.end()) != f.end();
}

TEST(MetadataStripTest, EachChoiceRemovesItsFactsAndKeepsTheImage) {
    struct Case {
        MetadataStrip which;
        std::vector<std::string> kept, gone;
    };
    const Case cases[] = {
        {MetadataStrip::Gps,
         {"MAKERCO", "OWNERNAME", "SERIAL123", "SUBSECOND", "ICC", "COMMENTTEXT", "SCAN"},
         {"GPSMETHOD", "XMPGPS"}},
        {MetadataStrip::Private,
         {"MAKERCO", "SUBSECOND", "ICC", "SCAN"},
         {"GPSMETHOD", "XMPGPS", "OWNERNAME", "SERIAL123"}},
        {MetadataStrip::All, {"JFIF", "ICC", "SCAN"}, {"MAKERCO", "Exif", "XMPGPS", "COMMENTTEXT"}},
    };
    const std::vector<uint8_t> original = jpeg();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.which));
        const std::vector<uint8_t> out = withoutMetadata(original, c.which);
        for (const std::string& k : c.kept)
            EXPECT_TRUE(has(out, k)) << k;
        for (const std::string& g : c.gone)
            EXPECT_FALSE(has(out, g)) << g;
        EXPECT_EQ(std::vector<uint8_t>(out.end() - 10, out.end()),
                  std::vector<uint8_t>(original.end() - 10, original.end()));
    }
    // The directories stay readable: after "private" IFD0 holds Make and the Exif pointer only.
    std::vector<uint8_t> tiff = exifBlock();
    ASSERT_TRUE(scrubExif(tiff, MetadataStrip::Private));
    EXPECT_EQ(tiff[8] | tiff[9] << 8, 2);
    EXPECT_EQ(tiff[10] | tiff[11] << 8, 0x010F);
    EXPECT_EQ(tiff[22] | tiff[23] << 8, 0x8769);

    EXPECT_EQ(metadataStripFrom(u"GPS"), MetadataStrip::Gps);
    EXPECT_EQ(metadataStripFrom(u"owner"), std::nullopt);
    const std::vector<uint8_t> other{'B', 'M', 1, 2};
    EXPECT_EQ(withoutMetadata(other, MetadataStrip::All), other);
}

} // namespace
} // namespace qv::effects
