// Tests of the CommandLine translations and switch values.
#include "engine/commandline.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "qstringprinter.h"

using namespace qv::engine;

namespace {

QString lines(const QStringList& l) {
    return l.join(QStringLiteral("\r\n"));
}

TEST(ScriptToCommandLineTest, JoinsStatementLinesAsSwitches) {
    const struct {
        QString script;
        const char* expected;
    } cases[] = {
        {lines({"// Quorvex 3 script", "// second", "// third", "fx.Resize 640, 480", "fx.SaveFile", ""}),
         " /fx.Resize 640, 480 /fx.SaveFile"},
        {QString(), " /"},
        {lines({"fx.Blur", "  fx.Sharpen 5", "Dim a", "", "progress.show"}),
         " /fx.Blur /  fx.Sharpen 5 /Dim a /progress.show"},
        {lines({"\\\\ backslash comment", "fx.Blur", " // not a comment"}), " /fx.Blur / // not a comment"},
        {lines({"fx.a", "", "", "", "func.b", "", "", "progress.c", "", "", ""}),
         " /fx.a /func.b /progress.c"},
        {QStringLiteral("fx.a\nfx.b"), " /fx.a\nfx.b"}, // only CR LF pairs break lines
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptToCommandLine(c.script), QLatin1String(c.expected)) << c.script.toStdString();
}

TEST(ScriptToCommandLineTest, AnyRunOfEmptyLinesGivesOneSeparator) {
    for (int empty : {1, 2, 5, 6, 7, 12, 36, 37, 215, 1000, 5000, 20000}) {
        const QString script =
            QStringLiteral("fx.a") + QStringLiteral("\r\n").repeated(empty + 1) + QStringLiteral("fx.b");
        EXPECT_EQ(ScriptToCommandLine(script), QStringLiteral(" /fx.a /fx.b")) << empty;
    }
}

TEST(CommandLineToScriptTest, PutsEveryStatementOnItsLine) {
    const struct {
        const char* commandLine;
        QString expected;
    } cases[] = {
        {"/files:c:\\1.jpg;2.jpg /cmd:progress.show /fx.Diffuse /fx.resize 30, 30 /fx.savefile",
         lines({"/cmd:progress.show ", "fx.Diffuse ", "fx.resize 30, 30 ", "fx.savefile"})},
        {"/fx.Blur  /progress.show", lines({"", "fx.Blur ", "progress.show"})},
        {"x  /fx.a   /func.b", lines({"x ", "fx.a  ", "func.b"})},
        {"/exit /folder:c:\\p /fx.a", lines({"/exit /folder:c:\\p ", "fx.a"})},
        {"/FILES:c:\\a.jpg /fx.a", lines({"/FILES:c:\\a.jpg ", "fx.a"})}, // the removal is exact in case
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineToScript(QLatin1String(c.commandLine)), c.expected) << c.commandLine;
}

TEST(CommandLineToScriptTest, RoundTripsAScript) {
    const QString script = lines({"fx.Resize 640, 480", "progress.show", "fx.SaveFile"});
    EXPECT_EQ(CommandLineToScript(ScriptToCommandLine(script)),
              lines({" ", "fx.Resize 640, 480 ", "progress.show ", "fx.SaveFile"}));
}

TEST(SwitchValueTest, TakesTheFirstOccurrenceUpToTheNextSlash) {
    const struct {
        const char* text;
        const char* name;
        std::optional<QString> expected;
    } cases[] = {
        {"/files:a.jpg;b.jpg /fx.x", "/files:", QStringLiteral("a.jpg;b.jpg ")},
        {"/FILES:a.jpg", "/files:", QStringLiteral("a.jpg")},
        {"/files:a /files:b", "/files:", QStringLiteral("a ")},
        {"/files:", "/files:", QString()},
        {"/folderall:x", "/folder:", std::nullopt},
        {"/fx.a", "/files:", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(switchValue(QLatin1String(c.text), QLatin1String(c.name)), c.expected) << c.text;
}

TEST(InactiveScriptLinesTest, ListsStatementLinesARunLeavesOut) {
    const QString script = QStringLiteral(
        "// comment\r\n\\\\ comment\r\n' note\r\nRem note\r\n\r\n   \r\nfx.Blur\r\nDim a\r\n  fx.Sharpen "
        "5\r\n"
        "progress.show\r\nCMD:If a Then fx.Blur\r\nfunc.x\r\nfx.Resize fx.ImagWidth / 2, 10\r\n");
    const QList<InactiveLine> lines = inactiveScriptLines(script);
    QStringList got;
    for (const InactiveLine& l : lines)
        got << QStringLiteral("%1%2:%3").arg(l.cutBySlash ? "cut " : "").arg(l.line).arg(l.text);
    EXPECT_EQ(got, (QStringList{QStringLiteral("8:Dim a"), QStringLiteral("9:  fx.Sharpen 5"),
                                QStringLiteral("12:func.x"),
                                QStringLiteral("cut 13:fx.Resize fx.ImagWidth / 2, 10")}));
}

TEST(SlashPathNoteTest, OnlyAnEmptyValueFollowedByAPath) {
    EXPECT_FALSE(
        slashPathNote(QStringLiteral("/files:"), QStringLiteral("/home/me/a.jpg /fx.Blur")).isEmpty());
    EXPECT_FALSE(slashPathNote(QStringLiteral("/folder:"), QStringLiteral(" /photos")).isEmpty());
    EXPECT_TRUE(slashPathNote(QStringLiteral("/files:"), QStringLiteral(" /fx.Blur")).isEmpty());
    EXPECT_TRUE(slashPathNote(QStringLiteral("/files:"), QStringLiteral("/EXIT")).isEmpty());
    EXPECT_TRUE(slashPathNote(QStringLiteral("/files:"), QStringLiteral("\\a.jpg /fx.Blur")).isEmpty());
    EXPECT_TRUE(slashPathNote(QStringLiteral("/files:"), QString()).isEmpty());
    EXPECT_TRUE(hasKnownSwitch(QStringLiteral("x /FX.Blur")));
    EXPECT_FALSE(hasKnownSwitch(QStringLiteral("/home/me/photo.jpg")));
}

} // namespace
