// The one-pass colouring: the rules' edge cases, and agreement with the literal step-by-step colouring
// on generated scripts.
#include "editor/colorizer.h"

#include "editor/catalogue.h"
#include "editor/richtextbox.h"
#include "literalcolorizer.h"
#include "qstringprinter.h"
#include "support/filehelpers.h"
#include "support/paths.h"

#include <QRandomGenerator>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qv::editor;

namespace {

const QStringList Commands = {"fx.Resize", "fx.Blur", "fx.SaveFile", "", "progress.Show"};
const QStringList Patterns = {"fx.SaveFile\r\nfx.SaveFile", "fx.Resize 0,"};

QString fastLetters(const QString& script, const QStringList& commands = Commands,
                    const QStringList& patterns = Patterns) {
    QTextDocument doc;
    RichTextBox box(&doc);
    box.setText(script);
    applyScriptStyles(&doc, computeScriptStyles(box.plainText(), commands, patterns), DefaultCommentColor);
    return test::styleLetters(box, DefaultCommentColor);
}

} // namespace

TEST(Colorizer, EdgeCasesOfTheRules) {
    const struct {
        const char* script;
        const char* letters;
    } cases[] = {
        {"fx.Resize 640, 480", "cccccccccpnnnppnnn"},
        {"  fx.Resize 640, 480", "eeeeeeeeeeeeeeeeeeee"}, // indented: a statement line
        {"FX.Resize 640", "eeeeeeeeeeeee"},               // capitals: a statement line
        {"// fx.Blur 3", "gggggggggggg"},                 // a comment wins over number and name
        {"\\\\ note 1", "ggggggggg"},
        {"Dim x\r\n\r\nfx.Blur", "eeeee\n\nccccccc"},                         // an empty line changes nothing
        {"fx.ResizeAspect 2", "cccccccccpppppppn"},                           // a name inside a longer word
        {"fx.Merge False, \"fx.Blur.png\"", "pppppppppppppppppcccccccppppp"}, // and inside a string
        // The number cursor trails behind by the separators it skipped: the search for the last "2"
        // starts inside "x2" and colours that digit instead.
        {"fx.Resize 1, 2, x2 2", "cccccccccpnppnpppnpp"},
        // A statement line is found from where the last coloured line ended, here in the line before.
        {"fx.Resize 640, 480\r\n480", "cccccccccpnnnppeee\nnnn"},
        {"fx.SaveFile\r\nfx.SaveFile", "eeeeeeeeeee\neeeeeeeeeee"}, // an error pattern over two lines
        {"fx.Resize 0, 5", "eeeeeeeeeeeepn"},
        {"progress.show 5", "cccccccccccccpn"}, // exact case: a line passed over
        {"Progress.show 5", "eeeeeeeeeeeeeee"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fastLetters(QString::fromUtf8(c.script)), QString::fromUtf8(c.letters)) << c.script;
}

TEST(Colorizer, ApplyingTouchesOnlyCharactersWhoseFormatDiffers) {
    QTextDocument doc;
    RichTextBox box(&doc);
    box.setText(QStringLiteral("fx.Resize 640, 480\r\n// note\r\nDim x"));
    const auto styles = computeScriptStyles(box.plainText(), Commands, Patterns);
    EXPECT_GT(applyScriptStyles(&doc, styles, DefaultCommentColor), 0);
    EXPECT_EQ(applyScriptStyles(&doc, styles, DefaultCommentColor), 0);
}

// Scripts made of the pieces the rules react to: names (also inside words, strings and comments),
// numbers with their separators, indents, capitals, repeated lines, empty lines, error patterns.
QString generatedScript(QRandomGenerator& random, int lines) {
    static const QStringList pieces = {"fx.Resize",
                                       "fx.ResizeAspect",
                                       "fx.Blur",
                                       "FX.Blur",
                                       "fx.SaveFile",
                                       "640",
                                       "480",
                                       "0",
                                       "-1.5",
                                       "&H10",
                                       "1e3",
                                       ",",
                                       ", ",
                                       "  ",
                                       " ",
                                       "x2",
                                       "\"fx.Blur\"",
                                       "Dim",
                                       "x",
                                       "'",
                                       "progress.Show",
                                       "5,5",
                                       "2"};
    static const QStringList starts = {"", "", "", "//", "\\\\", " ", "fx.", "progress.", "FX."};
    QStringList script;
    for (int i = 0; i < lines; ++i) {
        if (random.bounded(8) == 0 && !script.isEmpty()) {
            script << script[random.bounded(script.size())];
            continue;
        }
        QString line = starts[random.bounded(starts.size())];
        const int n = random.bounded(6);
        for (int k = 0; k < n; ++k)
            line += pieces[random.bounded(pieces.size())];
        script << line;
    }
    return script.join(QStringLiteral("\r\n"));
}

TEST(Colorizer, AgreesWithTheLiteralStepsOnGeneratedScripts) {
    const QString data = QStringLiteral(QV_SOURCE_DIR "/data/");
    const CommandCatalogue shipped = LoadCommandCatalogue(qv::support::toSystemPath(data + "commands.txt"),
                                                          qv::support::toSystemPath(data + "errors.txt"));
    ASSERT_FALSE(shipped.CommandList.isEmpty());
    QRandomGenerator random(20261218);
    for (int round = 0; round < 150; ++round) {
        const bool small = round % 2 == 0;
        const QStringList& commands = small ? Commands : shipped.CommandList;
        const QStringList& patterns = small ? Patterns : shipped.ErrorPatterns;
        const QString script = generatedScript(random, 1 + random.bounded(12));

        QTextDocument literalDoc;
        RichTextBox literal(&literalDoc);
        literal.setText(script);
        literal.setSelStart(3);
        literal.setSelLength(2);
        test::literalColorize(literal, commands, patterns, DefaultCommentColor);

        const QString fast = fastLetters(script, commands, patterns);
        ASSERT_EQ(fast, test::styleLetters(literal, DefaultCommentColor)) << script.toStdString();
        EXPECT_EQ(literal.SelStart(), std::min(3, literal.textLength()));
    }
}
