// "quorvex run": script, photos and folders as ordinary arguments, translated into a CommandLine.
#include "app/quorvex/runfrontend.h"

#include "support/paths.h"

#include <QDir>
#include <QFileInfo>

namespace qv::app {

namespace {

// A path as the CommandLine carries it: absolute, in the system's "\" form.
QString systemForm(const QString& path) {
    return support::toSystemPath(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

bool translateFrontEnd(ParsedArguments& arguments, const QList<OptionSpec>& known, QString& error) {
    QStringList items;
    const QStringList& rest = arguments.rest;
    for (qsizetype i = 1; i < rest.size(); ++i) {
        const QString& arg = rest[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            items << arg;
            continue;
        }
        error = readOption(rest, i, known, arguments.options);
        if (!error.isEmpty()) return false;
    }
    if (items.isEmpty() || !items.front().endsWith(QLatin1String(".qv3"), Qt::CaseInsensitive)) {
        error = QStringLiteral("usage: quorvex run SCRIPT.qv3 FILE|FOLDER... [--out-dir DIR] [--keep-going] "
                               "[--plan] [--jobs N] [--recursive]");
        return false;
    }
    QString script = items.takeFirst();
    // The sample scripts can be named by their bare name.
    if (!QFileInfo(script).isFile() && QFileInfo(script).fileName() == script &&
        QFileInfo(QDir(support::scriptsFolder()).filePath(script)).isFile())
        script = QDir(support::scriptsFolder()).filePath(script);
    if (!QFileInfo(script).isFile()) {
        error = QStringLiteral("no script file %1").arg(script);
        return false;
    }
    if (items.isEmpty()) {
        error = QStringLiteral("run: no photo or folder given");
        return false;
    }
    QStringList files, folders;
    for (const QString& item : items) {
        // ";" separates the entries of a CommandLine list and "/" would start a switch once the path is
        // in the system's form, so a name holding ";" cannot be carried.
        if (QFileInfo(item).fileName().contains(QLatin1Char(';')) || item.contains(QLatin1Char(';'))) {
            error = QStringLiteral("run: a \";\" in %1 cannot stand in the photo list").arg(item);
            return false;
        }
        (QFileInfo(item).isDir() ? folders : files) << systemForm(item);
    }
    QString commandLine;
    if (!files.isEmpty())
        commandLine += QStringLiteral("/files:") + files.join(QLatin1Char(';')) + QLatin1Char(' ');
    if (!folders.isEmpty())
        commandLine += (arguments.has(QStringLiteral("recursive")) ? QStringLiteral("/folderall:")
                                                                   : QStringLiteral("/folder:")) +
                       folders.join(QLatin1Char(';')) + QLatin1Char(' ');
    commandLine += QStringLiteral("/loadqv3script:") + systemForm(script) + QStringLiteral(" /exit");
    arguments.commandLine = commandLine;
    arguments.request = Request::CommandLine;
    return true;
}

} // namespace qv::app
