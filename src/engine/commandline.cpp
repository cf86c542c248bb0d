// The CommandLine translations: CommandLine text to script lines and script lines to CommandLine text.
#include "engine/commandline.h"

#include "support/paths.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace qv::engine {

namespace {
const QString Separator = QStringLiteral("% /%");
const QString CrLf = QStringLiteral("\r\n");
} // namespace

bool containsNoCase(const QString& text, const QString& what) {
    return text.contains(what, Qt::CaseInsensitive);
}

std::optional<QString> switchValue(const QString& commandLine, const QString& name) {
    const qsizetype at = commandLine.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    const qsizetype start = at + name.size();
    const qsizetype end = commandLine.indexOf(QLatin1Char('/'), start);
    return commandLine.mid(start, end < 0 ? -1 : end - start);
}

bool hasKnownSwitch(const QString& text) {
    static const char* const names[] = {"/files:",
                                        "/folder:",
                                        "/folderall:",
                                        "/fx.",
                                        "/progress.",
                                        "/cmd:",
                                        "/func.",
                                        "/scriptfile:",
                                        "/loadcmdscript:",
                                        "/loadqv3script:",
                                        "/showscriptwindow",
                                        "/exit"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return containsNoCase(text, QLatin1String(name)); });
}

QString slashPathNote(const QString& name, const QString& rest) {
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0 || !rest.left(slash).trimmed().isEmpty()) return {};
    // "/files: /fx.Resize ..." lacks its value; it is no path written with "/".
    const QString path = rest.mid(slash).section(QLatin1Char(' '), 0, 0);
    if (path.size() < 2 || hasKnownSwitch(path.section(QLatin1Char('/'), 0, 1) + QLatin1Char('/'))) return {};
    return QStringLiteral("the value of %1 is empty: paths inside a CommandLine are written with \"\\\" "
                          "(%1%2), because \"/\" starts a new switch")
        .arg(name, support::toSystemPath(path));
}

QList<InactiveLine> inactiveScriptLines(const QString& script) {
    QList<InactiveLine> out;
    const QStringList lines = script.split(CrLf);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || line.startsWith(QLatin1String("//")) ||
            line.startsWith(QLatin1String("\\\\")) || trimmed.startsWith(QLatin1Char('\'')) ||
            trimmed.compare(QLatin1String("rem"), Qt::CaseInsensitive) == 0 ||
            trimmed.startsWith(QLatin1String("rem "), Qt::CaseInsensitive))
            continue;
        const bool statement = line.left(3).compare(QLatin1String("fx."), Qt::CaseInsensitive) == 0 ||
                               line.left(9).compare(QLatin1String("progress."), Qt::CaseInsensitive) == 0 ||
                               line.left(4).compare(QLatin1String("cmd:"), Qt::CaseInsensitive) == 0;
        if (!statement)
            out.append({int(i) + 1, line, false});
        else if (line.contains(QLatin1Char('/')))
            out.append({int(i) + 1, line, true});
    }
    return out;
}

QString inactiveLineNote(const QString& file, const InactiveLine& line) {
    const QString where = QStringLiteral("%1 line %2").arg(file).arg(line.line);
    if (line.cutBySlash)
        return QStringLiteral("%1: \"/\" ends the statement there, because it starts a new switch: %2\n"
                              "  write a \"/\" in text as Chr(47), a division as \\ (whole numbers) or * 0.5")
            .arg(where, line.text.trimmed());
    return QStringLiteral("%1 takes no part in a run (only fx., progress. and cmd: lines do): %2\n"
                          "  write it on one cmd: line, statements joined by \":\", for example "
                          "cmd:If fx.ImagWidth > 2000 Then fx.ResizePercent 50")
        .arg(where, line.text.trimmed());
}

QString CommandLineToScript(const QString& commandLine) {
    QString s = commandLine;
    // The file list is dropped with the blank that ended it. The search ignores letter case, the
    // removal does not (a "/FILES:" list is found but stays).
    if (const std::optional<QString> files = switchValue(s, QStringLiteral("/files:")))
        s.remove(QStringLiteral("/files:") + *files);

    for (const char* kind : {"fx.", "progress.", "func."}) {
        const QString name = QLatin1String(kind);
        s.replace(QStringLiteral("  /") + name, QStringLiteral(" /") + name);
    }
    for (const char* kind : {"fx.", "progress.", "func."}) {
        const QString name = QLatin1String(kind);
        s.replace(QLatin1Char('/') + name, CrLf + name);
    }
    return s;
}

QString ScriptToCommandLine(const QString& script) {
    QStringList lines = (script + CrLf).split(CrLf);
    for (QString& line : lines)
        if (line.startsWith(QLatin1String("//")) || line.startsWith(QLatin1String("\\\\"))) line.clear();
    QString s = lines.join(Separator);

    // Runs of separators left by empty lines collapse to one. The fixed sequence of passes reduces
    // runs of up to 20,000 separators; longer runs keep a few, exactly as the sequence gives.
    const struct {
        int run;
        int passes;
    } collapse[] = {{6, 1}, {5, 1}, {4, 2}, {3, 2}, {2, 6}};
    for (const auto& step : collapse)
        for (int pass = 0; pass < step.passes; ++pass)
            s.replace(Separator.repeated(step.run), Separator);
    s.replace(Separator, QStringLiteral(" /"));

    s = QStringLiteral(" /") + s + QStringLiteral("%endline");
    s.remove(QStringLiteral(" /%endline"));

    for (const char* kind : {"fx.", "progress.", "func."}) {
        const QString name = QLatin1String(kind);
        s.replace(QStringLiteral("/ /") + name, QLatin1Char('/') + name);
        s.replace(QStringLiteral("   /") + name, QStringLiteral(" /") + name);
        s.replace(QStringLiteral("  /") + name, QStringLiteral(" /") + name);
    }
    return s;
}

} // namespace qv::engine
