// The rich-text box without a view: text and line breaks, selection, Find, formats, caret line facts.
#include "editor/richtextbox.h"

#include "editor/referencefind.h"
#include "qstringprinter.h"
#include "support/automationprefs.h"

#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using qv::editor::GetCaretLineInfo;
using qv::editor::RichTextBox;

TEST(RichTextBox, TextInAnyLineEndingReadsBackWithCrLfAndPositionsCountABreakOnce) {
    QTextDocument doc;
    RichTextBox box(&doc);
    for (const QString& text :
         {QStringLiteral("ab\r\ncd\r\n"), QStringLiteral("ab\ncd\n"), QStringLiteral("ab\rcd\r")}) {
        box.setText(text);
        EXPECT_EQ(box.Text(), QStringLiteral("ab\r\ncd\r\n"));
        EXPECT_EQ(box.textLength(), 6);
    }
    box.setSelStart(3);
    box.setSelLength(2);
    EXPECT_EQ(box.SelText(), QStringLiteral("cd"));
    box.setSelText(QStringLiteral("x\r\ny"));
    EXPECT_EQ(box.Text(), QStringLiteral("ab\r\nx\r\ny\r\n"));
    EXPECT_EQ(box.SelStart(), 6);
    EXPECT_EQ(box.SelLength(), 0);
}

TEST(RichTextBox, FindSearchesForwardIgnoringCaseInsideWordsAndKeepsTheSelectionWhenNothingIsFound) {
    QTextDocument doc;
    RichTextBox box(&doc);
    box.setText(QStringLiteral("fx.ResizeAspect 1\r\nFX.RESIZE 2\r\n"));
    EXPECT_EQ(box.Find(QStringLiteral("fx.resize")), 0);
    EXPECT_EQ(box.SelLength(), 9);
    EXPECT_EQ(box.Find(QStringLiteral("fx.resize"), 1), 18);
    EXPECT_EQ(box.SelText(), QStringLiteral("FX.RESIZE"));
    EXPECT_EQ(box.Find(QStringLiteral("1\r\nFX"), 0), 16); // a pattern over a line break
    box.setSelStart(4);
    EXPECT_EQ(box.Find(QStringLiteral("nothing"), 0), -1);
    EXPECT_EQ(box.Find(QString(), 0), -1);
    EXPECT_EQ(box.Find(QStringLiteral("2"), 99), -1);
    EXPECT_EQ(box.SelStart(), 4);
    EXPECT_EQ(box.SelLength(), 0);
}

TEST(RichTextBox, FormatsOfTheSelectionAndOfWhatIsTypedNext) {
    QTextDocument doc;
    RichTextBox box(&doc);
    box.setText(QStringLiteral("abc"));
    box.setSelStart(1);
    box.setSelLength(1);
    box.setSelColor(QColor(1, 2, 3));
    box.setSelBold(true);
    EXPECT_EQ(box.SelColor(), QColor(1, 2, 3));
    EXPECT_TRUE(box.SelBold());
    box.setSelStart(2); // the caret behind "b" reads b's format
    EXPECT_EQ(box.SelColor(), QColor(1, 2, 3));
    box.setSelColor(QColor(Qt::black));
    box.setSelBold(false);
    box.setSelText(QStringLiteral("x"));
    box.setSelStart(2);
    box.setSelLength(1);
    EXPECT_EQ(box.SelColor(), QColor(Qt::black));
    EXPECT_FALSE(box.SelBold());
}

TEST(RichTextBox, GetCaretLineInfoAnswersEverySelector) {
    QTextDocument doc;
    RichTextBox box(&doc);
    box.setText(QStringLiteral("first\r\nfx.Resize 640, 480\r\nlast"));
    box.setSelStart(8);
    box.setSelLength(3); // the caret is the selection's end, 11
    EXPECT_FALSE(GetCaretLineInfo(box, 1).isValid());
    EXPECT_EQ(GetCaretLineInfo(box, 2).toInt(), 0);
    EXPECT_EQ(GetCaretLineInfo(box, 3).toInt(), 1);
    EXPECT_EQ(GetCaretLineInfo(box, 4).toInt(), 11);
    EXPECT_EQ(GetCaretLineInfo(box, 5).toInt(), 6);
    EXPECT_EQ(GetCaretLineInfo(box, 6).toInt(), 18);
    EXPECT_EQ(GetCaretLineInfo(box, 7).toInt(), 3);
    EXPECT_EQ(GetCaretLineInfo(box, 8).toString(), QStringLiteral("fx.Resize 640, 480"));
    EXPECT_EQ(GetCaretLineInfo(box, 9).toString(), QStringLiteral("This should not happen!! Try Again!!"));
    EXPECT_EQ(GetCaretLineInfo(box, 0).toString(), QStringLiteral("This should not happen!! Try Again!!"));
}

TEST(RichTextBox, LoadFileOfAMissingOrBrokenFileShowsOneLineSayingWhy) {
    QTemporaryDir dir;
    QTextDocument doc;
    RichTextBox box(&doc);
    EXPECT_FALSE(box.LoadFile(dir.filePath(QStringLiteral("index.rtf"))));
    EXPECT_TRUE(box.Text().endsWith(QStringLiteral("index.rtf: the file does not exist.")));
    QFile plain(dir.filePath(QStringLiteral("plain.rtf")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("just text");
    plain.close();
    EXPECT_FALSE(box.LoadFile(plain.fileName()));
    EXPECT_TRUE(box.Text().endsWith(QStringLiteral("this is not a Rich Text Format document.")));
    EXPECT_EQ(doc.blockCount(), 1);
}

TEST(RichTextBox, AutoFindScrollsPastTheHitOnlyBeyondPosition21AndOnlyWithDynamicHelp) {
    QTextDocument doc;
    RichTextBox box(&doc);
    box.setText(QStringLiteral("fx.Blur near the top\r\n") + QString(40, QLatin1Char('x')) +
                QStringLiteral("\r\nfx.Resize here"));
    qv::support::automationPrefs().DynamicHelp = false;
    box.setSelStart(5);
    EXPECT_EQ(qv::editor::AutoFind(box, QStringLiteral("fx.Resize")), -1);
    EXPECT_EQ(box.SelStart(), 5);
    qv::support::automationPrefs().DynamicHelp = true;
    EXPECT_EQ(qv::editor::AutoFind(box, QStringLiteral("FX.RESIZE")), 62);
    EXPECT_EQ(box.SelStart(), 42);
    EXPECT_EQ(box.SelLength(), 0);
    EXPECT_EQ(qv::editor::AutoFind(box, QStringLiteral("fx.blur")), 0); // near the start: stays selected
    EXPECT_EQ(box.SelLength(), 7);
    box.setSelStart(9);
    EXPECT_EQ(qv::editor::AutoFind(box, QStringLiteral("fx.Nothing")), -1);
    EXPECT_EQ(box.SelStart(), 9);
}
