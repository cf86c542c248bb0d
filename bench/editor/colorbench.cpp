// Colouring benchmark: the editor's one-pass colouring against the literal step-by-step colouring (one
// Find per number, a Find loop per catalogue entry, one Find per line) on a 300-line script with the
// shipped catalogue. Prints milliseconds per pass (median of the runs) and the ratio.
//   qv_colorbench [data folder]
#include "editor/catalogue.h"
#include "editor/colorizer.h"
#include "editor/richtextbox.h"
#include "editor/scripteditor.h"
#include "engine/commandline.h"
#include "literalcolorizer.h"
#include "support/automationprefs.h"
#include "support/paths.h"

#include "workspace/uscriptingwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace qv::editor;

namespace {

// A script of the kind users write: commands with arguments, comments, control statements, strings.
QString script300() {
    const QStringList kinds = {
        "fx.Resize 640, 480",
        "fx.ResizeAspect 800, 600, True",
        "// make a web copy and a thumbnail",
        "fx.SaveFileNameAddPrefix \"web_\"",
        "If fx.ImagWidth > 2000 Then fx.ResizePercent 50",
        "fx.Brightness 15 : fx.Sharpen 40",
        "fx.Crop 100, 50, 800, 600",
        "fx.Font \"Verdana\", 18, , True",
        "fx.DrawText 10, 10, \"Holiday 2026\", RGB(255, 255, 255)",
        "progress.show",
        "fx.SaveJPGLumFactor = 85",
        "fx.SaveFile",
        "",
        "Dim n : n = 3",
        "fx.Colorize RGB(112, 66, 20)",
        "\\\\ the end of a block",
    };
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << kinds[i % kinds.size()];
    return lines.join(QStringLiteral("\r\n"));
}

double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& pass) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        pass();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString data = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qv::support::dataFolder();
    const CommandCatalogue catalogue =
        LoadCommandCatalogue(qv::support::toSystemPath(data + QStringLiteral("/commands.txt")),
                             qv::support::toSystemPath(data + QStringLiteral("/errors.txt")));
    if (catalogue.CommandList.isEmpty()) {
        std::fprintf(stderr, "qv_colorbench: no catalogue in %s\n", qPrintable(data));
        return 1;
    }
    const QString script = script300();
    std::printf("300-line script, %lld characters, catalogue of %lld entries and %lld error patterns\n",
                static_cast<long long>(script.size()), static_cast<long long>(catalogue.CommandList.size()),
                static_cast<long long>(catalogue.ErrorPatterns.size()));

    QTextDocument literalDoc;
    RichTextBox literalBox(&literalDoc);
    const double literal = medianMs(
        3, [&] { literalBox.setText(script); },
        [&] {
            test::literalColorize(literalBox, catalogue.CommandList, catalogue.ErrorPatterns,
                                  DefaultCommentColor);
        });

    QTextDocument fastDoc;
    RichTextBox fastBox(&fastDoc);
    const double fast = medianMs(
        21, [&] { fastBox.setText(script); },
        [&] {
            applyScriptStyles(
                &fastDoc,
                computeScriptStyles(fastBox.plainText(), catalogue.CommandList, catalogue.ErrorPatterns),
                DefaultCommentColor);
        });
    const QString plain = fastBox.plainText();
    const double computeOnly = medianMs(
        21, [] {}, [&] { computeScriptStyles(plain, catalogue.CommandList, catalogue.ErrorPatterns); });
    const double applyUnchanged =
        medianMs(
            21, [] {},
            [&] {
                applyScriptStyles(&fastDoc,
                                  computeScriptStyles(plain, catalogue.CommandList, catalogue.ErrorPatterns),
                                  DefaultCommentColor);
            }) -
        computeOnly;
    const QString crlf = fastBox.Text();
    const double commandLine = medianMs(
        21, [] {}, [&] { qv::engine::ScriptToCommandLine(crlf); });
    const bool same = test::styleLetters(literalBox, DefaultCommentColor) ==
                      test::styleLetters(fastBox, DefaultCommentColor);

    // The editor's own pass, with the preview request every pass makes, on a box whose text changed
    // by one typed character (key-up of Space), and on one where nothing changed since the last pass.
    qv::support::automationPrefs() = qv::support::AutomationPrefs();
    QTextDocument editorDoc;
    RichTextBox editorBox(&editorDoc);
    ScriptEditor editor(editorBox);
    editor.CommandList = catalogue.CommandList;
    editor.ErrorPatterns = catalogue.ErrorPatterns;
    editorBox.setText(script);
    editor.ColorizeScript(false);
    const double full = medianMs(
        21, [&] { editorBox.setText(script); }, [&] { editor.ColorizeScript(false); });
    const double typed = medianMs(
        21,
        [&] {
            editorBox.setSelStart(editorBox.textLength() / 2);
            editorBox.setSelText(QStringLiteral(" "));
        },
        [&] { editor.ColorizeScript(true); });
    const double unchanged = medianMs(
        101, [] {}, [&] { editor.ColorizeScript(true); });

    // The same in the editor pane, whose box is a QTextEdit that lays out and draws what changes.
    qv::workspace::uScriptingWindow pane;
    pane.resize(800, 600);
    pane.show();
    ScriptEditor& paneEditor = pane.scriptEditor();
    paneEditor.CommandList = catalogue.CommandList;
    paneEditor.ErrorPatterns = catalogue.ErrorPatterns;
    RichTextBox& paneBox = paneEditor.box();
    paneBox.setText(script);
    paneEditor.ColorizeScript(false);
    QCoreApplication::processEvents();
    const double viewFull = medianMs(
        11, [&] { paneBox.setText(script); },
        [&] {
            paneEditor.ColorizeScript(false);
            pane.rtfScript()->viewport()->repaint();
        });
    const double viewTyped = medianMs(
        21,
        [&] {
            paneBox.setSelStart(paneBox.textLength() / 2);
            paneBox.setSelText(QStringLiteral(" "));
            pane.rtfScript()->viewport()->repaint();
        },
        [&] { paneEditor.ColorizeScript(true); });

    std::printf("%-52s %10s\n", "pass", "ms");
    std::printf("%-52s %10.2f\n", "literal steps (Find per word, entry and line)", literal);
    std::printf("%-52s %10.2f   %.0fx faster\n", "one pass, fresh black text", fast, literal / fast);
    std::printf("%-52s %10.3f\n", "  of which working out the styles", computeOnly);
    std::printf("%-52s %10.3f\n", "  reading formats when none differ", applyUnchanged);
    std::printf("%-52s %10.3f\n", "the CommandLine of the preview request", commandLine);
    std::printf("%-52s %10.2f\n", "editor full pass (with preview request)", full);
    std::printf("%-52s %10.3f\n", "editor key-up after one typed blank", typed);
    std::printf("%-52s %10.4f\n", "editor key-up, nothing changed", unchanged);
    std::printf("%-52s %10.2f\n", "editor pane (QTextEdit), full pass and repaint", viewFull);
    std::printf("%-52s %10.3f\n", "editor pane (QTextEdit), key-up after a blank", viewTyped);
    std::printf("results of the two colourings %s\n", same ? "identical" : "DIFFER");
    return same ? 0 : 1;
}
