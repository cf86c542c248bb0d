// The batch run's save redirection: output folder with the subfolders below a "/folderall:" folder,
// the if-exists rule, and the plan that records targets instead of writing them.
#include "effects/runcontext.h"

#include "effects/fxerrors.h"
#include "support/paths.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace qv::effects {

void RunContext::beginPhoto(int index, int count, const QString& nativeSource,
                            const QString& nativeBaseFolder) {
    m_index = index;
    m_count = count;
    m_source = nativeSource;
    m_baseFolder = nativeBaseFolder;
    m_saves.clear();
}

// Paths are held as the decoded form of the system's bytes (support::decodeFileName), so a name that
// is not UTF-8 reaches the file system unchanged.
bool RunContext::taken(const QString& path) const {
    std::error_code error;
    return std::filesystem::exists(support::encodeFileName(path), error) ||
           m_planned.contains(QDir::cleanPath(path));
}

QString RunContext::redirected(const QString& nativeSaveName) const {
    QString target = nativeSaveName;
    if (!rules.outDir.isEmpty()) {
        // The name the script chose, in the output folder; below a "/folderall:" folder the photo's
        // subfolders are kept, so equal names in different subfolders stay apart.
        QString subfolder;
        if (!m_baseFolder.isEmpty() && !m_source.isEmpty()) {
            const QString relative = QDir(m_baseFolder).relativeFilePath(QFileInfo(m_source).absolutePath());
            if (relative != QLatin1String(".") && !relative.startsWith(QLatin1String("..")))
                subfolder = relative;
        }
        const QString name = QFileInfo(nativeSaveName).fileName();
        target = QDir::cleanPath(subfolder.isEmpty()
                                     ? rules.outDir + QLatin1Char('/') + name
                                     : rules.outDir + QLatin1Char('/') + subfolder + QLatin1Char('/') + name);
    }
    return target;
}

QString RunContext::targetFor(const QString& nativeSaveName) const {
    const QString target = redirected(nativeSaveName);
    if (rules.ifExists == IfExists::Overwrite || !taken(target)) return target;
    if (rules.ifExists == IfExists::Skip) return {};
    const QFileInfo info(target);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate =
            info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        if (!taken(candidate)) return candidate;
    }
}

void writeSaveFile(const std::string& nativePath, std::span<const uint8_t> bytes,
                   std::optional<MetadataStrip> strip) {
    if (strip)
        atomicFileWriter()(nativePath, withoutMetadata(bytes, *strip));
    else
        atomicFileWriter()(nativePath, bytes);
}

void RunContext::save(const std::string& nativeSaveName, std::span<const uint8_t> bytes,
                      std::optional<MetadataStrip> strip) {
    const QString name = support::decodeFileName(nativeSaveName);
    const QString target = targetFor(name);
    if (target.isEmpty()) {
        m_saves.append({redirected(name), true});
        return;
    }
    if (rules.plan) {
        m_planned.insert(QDir::cleanPath(target));
    } else {
        const std::string file = target == name ? nativeSaveName : support::encodeFileName(target);
        if (!rules.outDir.isEmpty()) {
            std::error_code error; // a folder that cannot be made fails the write, which says why
            std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
        }
        writeSaveFile(file, bytes, strip ? strip : rules.stripMetadata);
    }
    m_saves.append({target, false});
}

} // namespace qv::effects
