// Path form conversion, the program folder and case-insensitive lookup of the program's data files.
#include "support/paths.h"

#include "files/systempath.h"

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
    return QString::fromStdU16String(files::nativeFromSystem(systemPath.toStdU16String()));
}

QString toSystemPath(const QString& nativePath) {
    return QString::fromStdU16String(files::systemFromNative(nativePath.toStdU16String()));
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

QString decodeFileName(const std::string& bytes) {
    QString out;
    out.reserve(qsizetype(bytes.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        // The length and the smallest value of a sequence by its first byte; overlong forms,
        // surrogates and values past U+10FFFF are not valid UTF-8.
        const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        bool valid = len > 0 && i + size_t(len) <= n;
        for (int k = 1; valid && k < len; ++k) {
            valid = (p[i + size_t(k)] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i + size_t(k)] & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && cp >= smallest[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!valid) {
            out += QChar(char16_t(0xDC00 + b));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(char16_t(cp));
        }
        i += size_t(len);
    }
    return out;
}

std::string encodeFileName(const QString& name) {
    std::string out;
    out.reserve(size_t(name.size()));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        char32_t cp = u;
        if (u >= 0xDC80 && u <= 0xDCFF) {
            out += char(u - 0xDC00); // a byte kept from a name that was not UTF-8
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() &&
            QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            cp = QChar::surrogateToUcs4(u, name.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            cp = 0xFFFD; // a lone surrogate that no listing produced
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string toNativeBytes(const QString& systemPath) {
    return encodeFileName(toNativePath(systemPath));
}

QString fromNativeBytes(const std::string& nativePath) {
    return toSystemPath(decodeFileName(nativePath));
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
