// The dispatcher: include expansion, the window and the processing branch, the end of the program.
#include "engine/dispatcher.h"

#include "engine/commandline.h"
#include "support/filehelpers.h"
#include "support/paths.h"

#include <QSet>

namespace qv::engine {

using namespace qv::support;

namespace {

const QString ShowScriptWindow = QStringLiteral("/showscriptwindow");

struct IncludeState {
    int expansions = 0;
    NoteSink note;               // console mode: what matched nothing, and script lines a run leaves out
    QSet<QString> reportedLines; // "file:line" told already
};

void tell(const IncludeState& budget, const QString& text) {
    if (budget.note) budget.note(QStringLiteral("quorvex: ") + text);
}

// Console notes for an include that brought nothing in, and for the lines of an included script file
// that take no part in a run.
void tellInclude(IncludeState& budget, const QString& text, const QString& option, const QString& path,
                 qint64 length, bool convertScript, const QString& content) {
    if (!budget.note) return;
    if (path.trimmed().isEmpty()) {
        const QString note =
            slashPathNote(option, text.mid(text.indexOf(option, 0, Qt::CaseInsensitive) + option.size()));
        tell(budget, note.isEmpty() ? QStringLiteral("%1 names no file").arg(option) : note);
    } else if (length < 0) {
        tell(budget, QStringLiteral("no include file %1 (%2)").arg(displayPath(path.trimmed()), option));
    } else if (content.isEmpty()) {
        tell(budget,
             QStringLiteral("include file %1 is empty or too large").arg(displayPath(path.trimmed())));
    } else if (convertScript) {
        for (const InactiveLine& line : inactiveScriptLines(content)) {
            const QString key = path.trimmed() + QLatin1Char(':') + QString::number(line.line);
            if (budget.reportedLines.contains(key)) continue;
            budget.reportedLines.insert(key);
            tell(budget, inactiveLineNote(displayPath(path.trimmed()), line));
        }
    }
}

// Replaces every occurrence of option (any letter case) directly followed by path (exact) with
// replacement, left to right, as one pass over text.
QString replaceInclude(const QString& text, const QString& option, const QString& path,
                       const QString& replacement) {
    QString out;
    qsizetype from = 0;
    qsizetype search = 0;
    for (;;) {
        const qsizetype at = text.indexOf(option, search, Qt::CaseInsensitive);
        if (at < 0) break;
        if (QStringView(text).mid(at + option.size()).startsWith(path)) {
            out += QStringView(text).mid(from, at - from);
            out += replacement;
            from = search = at + option.size() + path.size();
        } else {
            search = at + 1;
        }
    }
    out += QStringView(text).mid(from);
    return out;
}

qsizetype countInclude(const QString& text, const QString& option, const QString& path) {
    qsizetype count = 0;
    qsizetype search = 0;
    for (;;) {
        const qsizetype at = text.indexOf(option, search, Qt::CaseInsensitive);
        if (at < 0) return count;
        if (QStringView(text).mid(at + option.size()).startsWith(path)) {
            ++count;
            search = at + option.size() + path.size();
        } else {
            search = at + 1;
        }
    }
}

// Expands one kind of include option until none is left. Text brought in is scanned again; once the
// budget is spent, or an expansion would make the text too large, every include left is dropped.
QString expandIncludes(QString text, const QString& option, bool convertScript, IncludeState& budget) {
    for (;;) {
        const std::optional<QString> path = switchValue(text, option);
        if (!path) return text;
        QString replacement;
        bool expand = false;
        // A file too large to fit the bound is not even read (a UTF-8 character takes at most 4 bytes).
        const qint64 length = fileLength(*path);
        QString content;
        if (budget.expansions < Dispatcher::MaxIncludeExpansions && length >= 0 &&
            length <= 4 * Dispatcher::MaxExpandedLength) {
            content = ReadScriptFile(*path);
            if (!content.isEmpty()) {
                replacement = convertScript ? ScriptToCommandLine(content) : content;
                expand = true;
            }
        }
        if (budget.expansions < Dispatcher::MaxIncludeExpansions)
            tellInclude(budget, text, option, *path, length, convertScript, content);
        if (expand) {
            // An expansion that would pass the size bound ends all expansion, as the 64th does.
            const qsizetype growth = replacement.size() - (option.size() + path->size());
            if (text.size() + countInclude(text, option, *path) * growth > Dispatcher::MaxExpandedLength) {
                expand = false;
                budget.expansions = Dispatcher::MaxIncludeExpansions;
            }
        }
        text = replaceInclude(text, option, *path, expand ? replacement : QString());
        if (expand) ++budget.expansions;
    }
}

} // namespace

Dispatcher::Dispatcher(UserInterface& ui, ScriptRunner& runner, AssemblyOptions options)
    : m_ui(ui), m_runner(runner), m_options(std::move(options)) {}

PreparedCommandLine Dispatcher::prepare(const QString& commandLine) const {
    QString text = commandLine;
    if (text.startsWith(QLatin1Char('"'))) text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"'))) text.chop(1);

    IncludeState budget;
    budget.note = m_options.note;
    text = expandIncludes(text, QStringLiteral("/loadcmdscript:"), false, budget);
    text = expandIncludes(text, QStringLiteral("/loadqv3script:"), true, budget);
    text.remove(QStringLiteral("\r\n"));

    if (text.trimmed().isEmpty()) text = ShowScriptWindow;
    if (text.trimmed().toLower() == QLatin1String("/exit")) return {text, Branch::Nothing};
    const bool window =
        containsNoCase(text, ShowScriptWindow) && !containsNoCase(text, QStringLiteral("/scriptfile:"));
    return {text, window ? Branch::Window : Branch::Run};
}

DispatchOutcome Dispatcher::dispatch(const QString& commandLine, bool preview) {
    const PreparedCommandLine prepared = prepare(commandLine);
    QString text = prepared.text;

    if (prepared.branch == Branch::Nothing) return {};

    if (prepared.branch == Branch::Window) {
        m_ui.showMainWindow();
        QString rest = text;
        rest.remove(ShowScriptWindow, Qt::CaseInsensitive);
        rest = rest.trimmed();
        if (!rest.isEmpty()) {
            rest.replace(QStringLiteral(" /fx."), QStringLiteral(" \r\n/fx."), Qt::CaseInsensitive);
            m_ui.showCommandLineScreen(rest);
        }
        return {QString(), Branch::Window, false};
    }

    const AssembledRun run = AssembleRunScript(text, m_ui, m_options);
    text = run.commandLine;
    if (containsNoCase(text, ShowScriptWindow)) {
        m_ui.showMainWindow();
        return {QString(), Branch::Assembled, false};
    }
    const QString result = m_runner.runAssembled(run, preview);
    const bool nothingMatched = run.listsPhotos && run.photoCount == 0;
    if (containsNoCase(text, QStringLiteral("/exit"))) {
        m_ui.endProgram();
        return {QString(), Branch::Run, true, nothingMatched};
    }
    m_ui.showMainWindow();
    return {result, Branch::Run, false, nothingMatched};
}

DispatchOutcome Dispatcher::startUp(const QString& arguments) {
    if (arguments.trimmed().toLower() == QLatin1String("/exit")) return {};
    return dispatch(arguments, false);
}

} // namespace qv::engine
