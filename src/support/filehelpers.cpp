// File and path helpers: existence tests, folder search, extensions, sizes, whole-file text I/O.
#include "support/filehelpers.h"

#include "files/atomicfile.h"
#include "files/regularfile.h"
#include "support/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>

namespace qv::support {

QString withoutTrailingBlanks(const QString& path) {
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char(' '))
        --end;
    return path.left(end);
}

namespace {

// The status of the file a system path names, looked up by the bytes of its name (so names that are
// not valid UTF-8 work too); false when there is none.
bool statusOf(const QString& systemPath, struct stat& st) {
    return ::stat(toNativeBytes(withoutTrailingBlanks(systemPath)).c_str(), &st) == 0;
}

// The name with the bytes kept from a name that is not UTF-8 shown as U+FFFD: the expression engine
// refuses text with lone surrogates, and a pattern has nothing to say about those bytes anyway.
QString matchable(QString name) {
    for (QChar& c : name)
        if (c.isLowSurrogate() && c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF &&
            (&c == name.data() || !(&c - 1)->isHighSurrogate()))
            c = QChar::ReplacementCharacter;
    return name;
}

// The visible entries of a folder (names not starting with "."), sorted by name without regard to
// letter case: regular files (and links to them) when wantFolders is false, else folders (and links
// to them). Names come from the listing's bytes through decodeFileName.
QStringList listFolder(const std::string& nativeFolder, bool wantFolders) {
    QStringList names;
    DIR* dir = ::opendir(nativeFolder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        struct stat st {};
        if (::stat((nativeFolder + "/" + entry->d_name).c_str(), &st) != 0) continue;
        if (wantFolders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))
            names.append(decodeFileName(entry->d_name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; unassigned bytes keep their Latin-1 value.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromCp1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = (b >= 0x80 && b < 0xA0) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

void findInto(const QString& folder, const QList<QRegularExpression>& patterns, bool recursive,
              QSet<QString>& visited, QStringList& out) {
    const QString base = AddBackslash(folder);
    const std::string native = toNativeBytes(base);
    char* resolved = ::realpath(native.c_str(), nullptr);
    if (!resolved) return;
    const QString canonical = decodeFileName(resolved);
    std::free(resolved);
    if (visited.contains(canonical)) return;
    visited.insert(canonical);

    const QStringList files = listFolder(native, false);
    for (const QRegularExpression& pattern : patterns)
        for (const QString& name : files)
            if (!name.contains(QLatin1Char('\\')) && pattern.match(matchable(name)).hasMatch())
                out.append(base + name);

    if (!recursive) return;
    const QStringList folders = listFolder(native, true);
    for (const QString& name : folders)
        if (!name.contains(QLatin1Char('\\'))) findInto(base + name, patterns, recursive, visited, out);
}

// A file-name pattern as a whole-name expression: "*" any run of characters, "?" one character,
// everything else literal (the platform's patterns have no character classes).
QRegularExpression wildcardExpression(const QString& pattern) {
    QString rx = QStringLiteral("\\A");
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    rx += QStringLiteral("\\z");
    return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

QString imageTypeList() {
    return QStringLiteral(
        "*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.wmf;*.ico;*.dcx;*.jif;*.ljp;*.pbm;*.pcx;"
        "*.pgm;*.pic;*.png;*.ppm;*.rle;*.tga;*.wpg");
}

QString imageFilter() {
    static const char* const pairs[] = {
        "Microsft Windows Bitmap (*.bmp)|*.bmp",
        "Microsoft Windows Device Independent Bitmap (*.dib)|*.dib",
        "CompuServe Graphics Interchange Format (*.gif)|*.gif",
        "File Interchange Format (*.jpg)|*.jpg",
        "JPEG File Interchange Format (*.jpeg)|*.jpeg",
        "Tag Image File Format (*.tif)|*.tif",
        "Tag Image File Format (*.tiff)|*.tiff",
        "Windows Metafile (*.wmf)|*.wmf",
        "Microsoft Windows Icon (*.ico)|*.ico",
        "PC Paintbrush Multiple Page File Format (*.dcx)|*.dcx",
        "JPEG File Interchange Format (*.jif)|*.jif",
        "Lossless JPEG (*.ljp)|*.ljp",
        "Portable Bitmap (*.pbm)|*.pbm",
        "PC Paintbrush File Format (*.pcx)|*.pcx",
        "Portable Graymap (*.pgm)|*.pgm",
        "Pegasus Enhanced PIC (*.pic)|*.pic",
        "Portable Network Graphics (*.png)|*.png",
        "Portable Pixmap (*.ppm)|*.ppm",
        "Run-Length Encoded Bitmap (*.rle)|*.rle",
        "Truevision Targa (*.tga)|*.tga",
        "Word Perfect Graphic Bitmap (*.wpg)|*.wpg",
    };
    QStringList parts = {QStringLiteral("All Supported Image Types"), imageTypeList()};
    for (const char* pair : pairs)
        parts << QLatin1String(pair);
    return parts.join(QLatin1Char('|'));
}

QString EnsureSuffix(const QString& text, const QString& suffix) {
    // The last character is compared with the whole suffix, so a longer suffix is always appended.
    return text.right(1) == suffix ? text : text + suffix;
}

QString AddBackslash(const QString& path) {
    return EnsureSuffix(path, QStringLiteral("\\"));
}

bool FileExists(const QString& path) {
    if (withoutTrailingBlanks(path).isEmpty()) return false;
    struct stat st {};
    return statusOf(path, st) && S_ISREG(st.st_mode);
}

bool DirExists(const QString& path) {
    if (withoutTrailingBlanks(path).isEmpty()) return false;
    struct stat st {};
    return statusOf(path, st);
}

QStringList FindFiles(const QString& folder, const QString& patterns, bool recursive) {
    QList<QRegularExpression> expressions;
    for (const QString& p : patterns.split(QLatin1Char(';')))
        expressions.append(wildcardExpression(p));
    QSet<QString> visited;
    QStringList out;
    findInto(folder, expressions, recursive, visited, out);
    return out;
}

QString GetExtension(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('.')) return path.mid(i + 1);
        if (c == QLatin1Char(':') || c == QLatin1Char('\\')) break;
    }
    return {};
}

bool IsSupportedImage(const QString& path) {
    const QString ext = GetExtension(path).toLower();
    return !ext.isEmpty() && imageTypeList().indexOf(ext) >= 1;
}

QString SplitPath(const QString& path, int part) {
    const qsizetype p = path.lastIndexOf(QLatin1Char('\\')) + 1; // characters up to the last backslash
    if (part == 1) return path.left(p);
    if (part == 2) return path.mid(p);
    userInterface().messageBox(
        QStringLiteral("There was an error, please contact Nordacle as to reagrad a 0026 error. Thank You"),
        QString(), Buttons::Ok, Icon::None);
    return {};
}

qint64 fileLength(const QString& path) {
    struct stat st {};
    return statusOf(path, st) && S_ISREG(st.st_mode) ? qint64(st.st_size) : -1;
}

QString FormatFileSize(const QString& path, int unit, bool formatted) {
    double value = std::max<double>(0.0, double(fileLength(path)));
    static const char* const suffixes[] = {" Bytes", " KB", " MB", " GB", " TB"};
    int applied = 0;
    for (int step = 1; step <= 4 && step <= unit; ++step) {
        applied = step;
        if (value > 0) value /= 1024.0;
    }
    if (!formatted) return QString::number(value, 'g', 15);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const int decimals = unit >= 2 ? 2 : 0;
    // Round half away from zero, as a number format pattern does.
    const double scale = decimals ? 100.0 : 1.0;
    const double rounded = std::round(value * scale) / scale;
    return english.toString(rounded, 'f', decimals) + QLatin1String(suffixes[applied]);
}

QString ReadTextFile(const QString& path) {
    // Only regular files are read: a FIFO or device named by a script would block or never end.
    std::vector<uint8_t> data;
    try {
        files::RegularFile file(toNativeBytes(withoutTrailingBlanks(path)));
        file.readRest(data);
    } catch (const files::FileReadError&) {
        return {};
    }
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    // Stateless: a sequence cut off at the end counts as an error instead of waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return fromCp1252(bytes);
}

void writeFileAtomically(const QString& nativePath, QByteArrayView data) {
    files::writeFileAtomically(encodeFileName(nativePath),
                               std::as_bytes(std::span<const char>(data.data(), size_t(data.size()))));
}

QString withCrLfLineBreaks(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            out += QLatin1String("\r\n");
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString ReadScriptFile(const QString& path) {
    return withCrLfLineBreaks(ReadTextFile(path));
}

QString WriteTextFile(const QString& path, const QString& text) {
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toUtf8();
    files::writeFileAtomically(toNativeBytes(path),
                               std::string_view(bytes.constData(), size_t(bytes.size())));
    return {};
}

QString AppVersionText() {
    return QStringLiteral("%1.%2.0.%3").arg(QV_VERSION_MAJOR).arg(QV_VERSION_MINOR).arg(QV_VERSION_REVISION);
}

AppVersion appVersion() {
    return {QV_VERSION_MAJOR, QV_VERSION_MINOR, QV_VERSION_REVISION};
}

} // namespace qv::support
