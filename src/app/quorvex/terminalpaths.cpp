// Making the relative paths of a CommandLine typed at the terminal absolute (terminalpaths.h).
#include "app/quorvex/terminalpaths.h"

#include "support/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace qv::app {

using support::toNativePath;
using support::toSystemPath;

namespace {

struct Replacement {
    qsizetype at = 0;
    qsizetype length = 0;
    QString text;
};

bool isRelative(const QString& path) {
    return !path.isEmpty() && !path.startsWith(QLatin1Char('\\'));
}

// path (system form) resolved against folder (native form), in the system form.
QString absoluteIn(const QString& folder, const QString& path) {
    return toSystemPath(QDir::cleanPath(folder + QLatin1Char('/') + toNativePath(path)));
}

// The value of the switch that starts at at: the text after the name up to the next "/" or the end.
qsizetype valueEnd(const QString& text, qsizetype start) {
    const qsizetype end = text.indexOf(QLatin1Char('/'), start);
    return end < 0 ? text.size() : end;
}

// Rewrites one path with its surrounding blanks kept; resolve returns the new path or empty text.
template <typename Resolve> QString rewritten(const QString& piece, Resolve resolve) {
    const QString path = piece.trimmed();
    if (!isRelative(path)) return piece;
    const QString resolved = resolve(path);
    if (resolved.isEmpty()) return piece;
    const qsizetype leading = piece.indexOf(path);
    return piece.left(leading) + resolved + piece.mid(leading + path.size());
}

// Each piece of a ";"-separated value rewritten.
template <typename Resolve> QString rewrittenList(const QString& value, Resolve resolve) {
    QStringList pieces = value.split(QLatin1Char(';'));
    for (QString& piece : pieces)
        piece = rewritten(piece, resolve);
    return pieces.join(QLatin1Char(';'));
}

// The first occurrence of name (any letter case) with its value rewritten by rewrite.
template <typename Rewrite>
void rewriteFirst(const QString& text, const QString& name, Rewrite rewrite, QList<Replacement>& out) {
    const qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive);
    if (at < 0) return;
    const qsizetype start = at + name.size();
    const qsizetype end = valueEnd(text, start);
    out.append({start, end - start, rewrite(text.mid(start, end - start))});
}

} // namespace

QString absoluteCommandLinePaths(const QString& commandLine, const QString& currentFolder,
                                 const QString& scriptsFolder) {
    const auto existingFile = [](const QString& native) { return QFileInfo(native).isFile(); };
    const auto fromCurrent = [&](const QString& path) { return absoluteIn(currentFolder, path); };
    // A "/files:" entry: only when it names a file from the current folder.
    const auto fileEntry = [&](const QString& path) {
        const QString absolute = fromCurrent(path);
        return existingFile(toNativePath(absolute)) ? absolute : QString();
    };
    const auto include = [&](const QString& path, bool sampleScripts) {
        const QString absolute = fromCurrent(path);
        if (!sampleScripts || existingFile(toNativePath(absolute))) return absolute;
        const QString sample = absoluteIn(scriptsFolder, path);
        return existingFile(toNativePath(sample)) ? sample : absolute;
    };

    QList<Replacement> replacements;
    rewriteFirst(
        commandLine, QStringLiteral("/files:"), [&](const QString& v) { return rewrittenList(v, fileEntry); },
        replacements);
    for (const char* name : {"/folder:", "/folderall:"})
        rewriteFirst(
            commandLine, QLatin1String(name), [&](const QString& v) { return rewrittenList(v, fromCurrent); },
            replacements);
    rewriteFirst(
        commandLine, QStringLiteral("/scriptfile:"),
        [&](const QString& v) { return rewritten(v, fromCurrent); }, replacements);
    for (const char* name : {"/loadcmdscript:", "/loadqv3script:"}) {
        const QString option = QLatin1String(name);
        const bool samples = option == QLatin1String("/loadqv3script:");
        for (qsizetype at = commandLine.indexOf(option, 0, Qt::CaseInsensitive); at >= 0;
             at = commandLine.indexOf(option, at + 1, Qt::CaseInsensitive)) {
            const qsizetype start = at + option.size();
            const qsizetype end = valueEnd(commandLine, start);
            replacements.append({start, end - start,
                                 rewritten(commandLine.mid(start, end - start),
                                           [&](const QString& p) { return include(p, samples); })});
        }
    }

    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.at > b.at; });
    QString text = commandLine;
    for (const Replacement& r : replacements)
        text.replace(r.at, r.length, r.text);
    return text;
}

} // namespace qv::app
