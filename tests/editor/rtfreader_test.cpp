// The RTF reader on documents of real writers (the shared corpus), on constructed texts for each
// feature, and on damaged texts and the fuzzer's saved cases.
#include "editor/rtfreader.h"

#include "qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using qv::editor::readRtf;

namespace {

QString textOf(const QByteArray& rtf, bool* ok = nullptr) {
    QTextDocument doc;
    const auto result = readRtf(rtf, &doc);
    if (ok) *ok = result.ok;
    return doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// The format of the first character of the first occurrence of what.
QTextCharFormat formatAt(QTextDocument& doc, const QString& what) {
    const QTextCursor found = doc.find(what);
    QTextCursor c(&doc);
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

} // namespace

TEST(RtfReader, ShowsTheTextOfRealWritersDocuments) {
    const QString folder = QStringLiteral(QV_SHARED_DIR "/corpus/rtf");
    if (!QDir(folder).exists()) GTEST_SKIP() << "no shared RTF corpus at " << folder.toStdString();
    for (const char* name :
         {"pandoc-from-html.rtf", "writer-from-html.rtf", "writer-from-odt.rtf", "writer-from-docx.rtf"}) {
        SCOPED_TRACE(name);
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QTextDocument doc;
        const auto result = readRtf(file.readAll(), &doc);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const QString text = doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        qsizetype at = 0;
        // The text in order, nothing of the skipped tables and metadata in between.
        for (const QString& piece :
             {QStringLiteral("FX reference"), QStringLiteral("fx.Resize"), QStringLiteral("width"),
              QStringLiteral("scales the photo to exactly that size."), QStringLiteral("Warning:"),
              QStringLiteral("overwritten"), QStringLiteral("fx.Rotate"),
              QStringLiteral("Größe, café, naïve, 日本語, Ωμέγα."), QStringLiteral("Code\tType"),
              QStringLiteral("1\tbmp"), QStringLiteral("15\tpng"), QStringLiteral("first point"),
              QStringLiteral("second point with bold"), QStringLiteral("Large monospace line")}) {
            const qsizetype found = text.indexOf(piece, at);
            ASSERT_GE(found, at) << piece.toStdString() << " in\n" << text.toStdString();
            at = found + piece.size();
        }
        EXPECT_FALSE(text.contains(QLatin1String("Times New Roman")));
        EXPECT_FALSE(text.contains(QLatin1String("Heading")));
        EXPECT_EQ(formatAt(doc, QStringLiteral("fx.Resize")).fontWeight(), QFont::Bold);
        EXPECT_TRUE(formatAt(doc, QStringLiteral("width")).fontItalic());
        EXPECT_TRUE(formatAt(doc, QStringLiteral("overwritten")).fontUnderline());
        if (QLatin1String(name) == QLatin1String("writer-from-html.rtf")) { // the one that keeps the size
            EXPECT_GT(formatAt(doc, QStringLiteral("Large monospace line")).fontPointSize(),
                      formatAt(doc, QStringLiteral("overwritten")).fontPointSize());
        }
    }
}

TEST(RtfReader, FeaturesOfTheFormat) {
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1 a\\par b\\line c\\tab d}", "a\nb\u2028c\td"},
        {"{\\rtf1 a{\\*\\unknown hidden {nested}}b{\\fonttbl{\\f0 Arial;}}c{\\stylesheet{x;}}d}", "abcd"},
        {"{\\rtf1 \\{\\}\\\\ \\~x\\-y}", "{}\\ \u00a0xy"},
        {"{\\rtf1\\ansi \\'e9\\'80}", "é€"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", "Аб"},
        {"{\\rtf1 \\uc2\\u8212\\'97\\'97x{\\uc1\\u246?}y\\u-3937?}", "—xöy\uf09f"},
        {"{\\rtf1 \\trowd\\cellx100\\cellx200 \\intbl A\\cell B\\cell\\row \\intbl 1\\cell "
         "2\\cell\\row\\pard after}",
         "A\tB\n1\t2\nafter"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}}", "shown"},
        {"{\\rtf1 a\\bin3 {}}b}", "ab"},
        {"{\\rtf1 text}trailing garbage", "text"},
        {"{\\rtf1 \\bullet\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote "
         "a\\emspace\\enspace\\qmspace b}",
         "\u2022\u2014\u2013\u2018\u2019\u201c\u201da   b"},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(textOf(QByteArray(c.rtf), &ok), QString::fromUtf8(c.text)) << c.rtf;
        EXPECT_TRUE(ok) << c.rtf;
    }
}

TEST(RtfReader, BoldItalicSizeColourAndFontAsTheFileSetsThem) {
    QTextDocument doc;
    ASSERT_TRUE(
        readRtf(
            "{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red200\\green10\\blue20;}"
            "plain {\\b bold} {\\i it} {\\fs40 big} {\\cf1 red} {\\f1 mono}\\b0 x}",
            &doc)
            .ok);
    EXPECT_EQ(formatAt(doc, "plain").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatAt(doc, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(doc, "it").fontItalic());
    EXPECT_EQ(formatAt(doc, "big").fontPointSize(), 20.0);
    EXPECT_EQ(formatAt(doc, "red").foreground().color(), QColor(200, 10, 20));
    EXPECT_EQ(formatAt(doc, "mono").fontFamilies().toStringList(), QStringList{"Courier New"});
    EXPECT_EQ(formatAt(doc, "plain").fontFamilies().toStringList(), QStringList{"Arial"});
}

TEST(RtfReader, DamagedTextsGiveAReasonAndNoText) {
    const QByteArray deep = QByteArray("{\\rtf1 ") + QByteArray(100000, '{');
    const struct {
        QByteArray rtf;
        const char* why;
    } cases[] = {
        {"", "not a Rich Text Format"},
        {"plain text", "not a Rich Text Format"},
        {"{\\rtf1 unclosed {group}", "ends inside a group"},
        {deep, "nest too deeply"},
        {"{\\rtf1 \\bin99999 abc}", "binary data runs past"},
        {"{\\rtf1 \\'", "ends inside a group"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        const auto result = readRtf(c.rtf, &doc);
        EXPECT_FALSE(result.ok) << c.rtf.left(40).toStdString();
        EXPECT_TRUE(result.error.contains(QLatin1String(c.why))) << result.error.toStdString();
        EXPECT_TRUE(doc.isEmpty());
    }
}

TEST(RtfReader, SavedFuzzCasesReadWithoutFault) {
    const QDir cases(QStringLiteral(QV_SOURCE_DIR "/fuzz/rtf/cases"));
    const QStringList names = cases.entryList(QDir::Files);
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(cases.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QTextDocument doc;
        readRtf(file.readAll(), &doc);
    }
}
