// The facts and save rules of one batch run that FX reads: the current photo's place in the photo list
// (FX.PhotoIndex, FX.PhotoCount) and where its saves go (--out-dir, --if-exists, --plan).
#pragma once

#include "effects/metadatastrip.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <string>

namespace qv::effects {

// What a save does when its target already exists.
enum class IfExists {
    Overwrite, // replace it (the program's behaviour without the option)
    Skip,      // leave it and write nothing
    Rename,    // write "name (2).ext", "name (3).ext"... instead, the first free name
};

struct SaveRules {
    QString outDir; // native; empty: saves go where the script names them
    IfExists ifExists = IfExists::Overwrite;
    bool plan = false;                          // record the targets instead of writing them
    std::optional<MetadataStrip> stripMetadata; // for every save of the run (--strip-metadata)
};

// Writes the file atomically, without the chosen metadata when strip is set.
void writeSaveFile(const std::string& nativePath, std::span<const uint8_t> bytes,
                   std::optional<MetadataStrip> strip);

// One save of the current photo.
struct SaveRecord {
    QString target;       // native path written (or that would be written)
    bool skipped = false; // --if-exists skip found the target present
};

class RunContext {
public:
    SaveRules rules;

    // The photo the run is on: 1-based index in the whole expanded list and the list's length.
    void beginPhoto(int index, int count, const QString& nativeSource, const QString& nativeBaseFolder);
    int photoIndex() const { return m_index; }
    int photoCount() const { return m_count; }
    // The saves of the current photo so far.
    const QList<SaveRecord>& saves() const { return m_saves; }

    // Where a save the script names nativeSaveName goes under the rules (the name itself without
    // them); an empty result means "skip". Does not write.
    QString targetFor(const QString& nativeSaveName) const;

    // Writes bytes for a save named nativeSaveName under the rules (creating the output folder), or
    // records it only (plan, skip); strip (FX.StripMetadata) beats the run's rule. Throws what the
    // atomic writer throws.
    void save(const std::string& nativeSaveName, std::span<const uint8_t> bytes,
              std::optional<MetadataStrip> strip = std::nullopt);

private:
    QString redirected(const QString& nativeSaveName) const;
    bool taken(const QString& path) const;

    int m_index = 0;
    int m_count = 0;
    QString m_source;
    QString m_baseFolder;
    QList<SaveRecord> m_saves;
    QSet<QString> m_planned; // plan: the targets recorded so far, which a real run would have written
};

} // namespace qv::effects
