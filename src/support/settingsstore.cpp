// Settings store on QSettings (INI files), with the value kinds integer, text, bytes and multi-text.
#include "support/settingsstore.h"

#include "support/paths.h"

#include <QDir>
#include <QSettings>

namespace qv::support {

namespace {

// INI files keep no types, so each written value carries its kind: "i:" integer, "s:" text. Bytes are
// kept by QSettings itself (as @ByteArray). A value without a prefix (written by hand or by an
// installer) is text.
const QString IntegerTag = QStringLiteral("i:");
const QString TextTag = QStringLiteral("s:");

const QString Organisation = QStringLiteral("Nordacle");

// "Common\ComponentPaths" names nested groups.
QString groupPath(const QString& section) {
    QString g = section;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g;
}

QVariant decode(const QVariant& stored, const QVariant& defaultValue) {
    switch (stored.typeId()) {
    case QMetaType::QByteArray: return stored;
    case QMetaType::QStringList: return stored.toStringList().join(QChar(0));
    case QMetaType::QString: {
        const QString text = stored.toString();
        if (text.startsWith(TextTag)) return text.mid(TextTag.size());
        if (text.startsWith(IntegerTag)) {
            bool ok = false;
            const int value = text.mid(IntegerTag.size()).toInt(&ok);
            return ok ? QVariant(value) : defaultValue;
        }
        return text;
    }
    default: return defaultValue;
    }
}

QVariant readFrom(QSettings& settings, const QString& section, const QString& key,
                  const QVariant& defaultValue) {
    if (section.isEmpty() || key.isEmpty() || settings.status() != QSettings::NoError) return defaultValue;
    settings.beginGroup(groupPath(section));
    const QVariant stored = settings.value(key);
    settings.endGroup();
    return stored.isValid() ? decode(stored, defaultValue) : defaultValue;
}

} // namespace

QVariant ReadSetting(const QString& section, const QString& key, const QVariant& defaultValue) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Organisation, applicationTitle());
    settings.setFallbacksEnabled(false);
    return readFrom(settings, section, key, defaultValue);
}

QVariant ReadMachineSetting(const QString& subkey, const QString& key, const QVariant& defaultValue) {
    QSettings settings(QSettings::IniFormat, QSettings::SystemScope, Organisation, QStringLiteral("Shared"));
    settings.setFallbacksEnabled(false);
    return readFrom(settings, subkey, key, defaultValue);
}

bool WriteSetting(const QString& section, const QString& key, const QVariant& value) {
    if (section.isEmpty() || key.isEmpty()) return false;
    QVariant stored;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort: stored = IntegerTag + QString::number(value.toInt()); break;
    case QMetaType::QString: stored = TextTag + value.toString(); break;
    case QMetaType::QByteArray: stored = value; break;
    default: return true; // other kinds are not stored, and that is not a failure
    }
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, Organisation, applicationTitle());
    settings.setFallbacksEnabled(false);
    if (!settings.isWritable()) return false;
    settings.beginGroup(groupPath(section));
    settings.setValue(key, stored);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void useSettingsFolder(const QString& nativeFolder) {
    QDir().mkpath(nativeFolder + QStringLiteral("/user"));
    QDir().mkpath(nativeFolder + QStringLiteral("/system"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nativeFolder + QStringLiteral("/user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                       nativeFolder + QStringLiteral("/system"));
}

} // namespace qv::support
