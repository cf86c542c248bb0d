// Path form conversion, the program folder and case-insensitive lookup of the program's data files.
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace qv::support {

namespace {

QString g_dataFolderOverride;

QString executableFolder() {
    // applicationDirPath needs an application object; tests and early start-up may have none.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString detectDataFolder() {
    const QString exe = executableFolder();
    const QStringList candidates = {
        exe + QStringLiteral("/data"),
        QDir::cleanPath(exe + QStringLiteral("/../share/quorvex/data")),
        QStringLiteral(QV_INSTALL_DATADIR),
    };
    for (const QString& c : candidates)
        if (QFileInfo(c).isDir()) return c;
    return candidates.front();
}

// The entry of folder whose name equals name without regard to letter case; an exact match wins.
QString findEntryNoCase(const QString& folder, const QString& name) {
    if (QFileInfo::exists(folder + QLatin1Char('/') + name)) return name;
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return {};
}

// Native path of a data file given as "\"-separated parts below the data folder.
QString resolveInDataFolder(const QString& relative) {
    QStringList parts = relative.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.front().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    QString path = dataFolder();
    bool found = true;
    for (const QString& part : parts) {
        const QString entry = found ? findEntryNoCase(path, part) : QString();
        found = !entry.isEmpty();
        path += QLatin1Char('/') + (found ? entry : part);
    }
    return path;
}

// The part of systemPath below the program's data folder ("data\..."), or nullopt.
std::optional<QString> dataRelativePart(const QString& systemPath) {
    const QString folder = programFolder();
    if (!systemPath.startsWith(folder)) return std::nullopt;
    const QString rest = systemPath.mid(folder.size());
    if (rest.compare(QLatin1String("data"), Qt::CaseInsensitive) == 0 ||
        rest.startsWith(QLatin1String("data\\"), Qt::CaseInsensitive))
        return rest;
    return std::nullopt;
}

} // namespace

QString applicationTitle() {
    return QStringLiteral("Quorvex 3 Scripting Edition");
}

QString companyName() {
    return QStringLiteral("Nordacle");
}

QString toNativePath(const QString& systemPath) {
    if (std::optional<QString> rest = dataRelativePart(systemPath)) return resolveInDataFolder(*rest);
    QString native = systemPath;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return native;
}

QString toSystemPath(const QString& nativePath) {
    QString system = nativePath;
    system.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return system;
}

QString terminalSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0)) {
            out += c;
            continue;
        }
        switch (u) {
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case 0x1B: out += QLatin1String("\\e"); break;
        default:
            out += u < 0x80 ? QString::asprintf("\\x%02X", unsigned(u))
                            : QString::asprintf("\\u%04X", unsigned(u));
        }
    }
    return out;
}

QString terminalSafeLines(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) continue;
        out += c == QLatin1Char('\n') || c == QLatin1Char('\t') ? QString(c) : terminalSafe(QString(c));
    }
    return out;
}

QString displayPath(const QString& systemPath) {
    return terminalSafe(toNativePath(systemPath));
}

QString programFolder() {
    static const QString folder = [] {
        QString f = toSystemPath(executableFolder());
        if (!f.endsWith(QLatin1Char('\\'))) f += QLatin1Char('\\');
        return f;
    }();
    return folder;
}

QString dataFolder() {
    if (!g_dataFolderOverride.isEmpty()) return g_dataFolderOverride;
    static const QString detected = detectDataFolder();
    return detected;
}

void setDataFolder(const QString& nativeFolder) {
    g_dataFolderOverride = nativeFolder;
}

QString scriptsFolder() {
    return QDir::cleanPath(dataFolder() + QStringLiteral("/../scripts"));
}

QString dataFilePath(const QString& relativeSystemPath) {
    return toSystemPath(resolveInDataFolder(relativeSystemPath));
}

QString resolveProgramPath(const QString& systemPath) {
    if (std::optional<QString> rest = dataRelativePart(systemPath))
        return toSystemPath(resolveInDataFolder(*rest));
    return systemPath;
}

QString writableDataFolder() {
    QString folder = dataFolder();
    const QFileInfo info(folder);
    if (!(info.isDir() && info.isWritable())) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/quorvex/data");
        QDir().mkpath(folder);
    }
    return toSystemPath(folder) + QLatin1Char('\\');
}

} // namespace qv::support
