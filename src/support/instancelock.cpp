// The main window's per-user lock file.
#include "support/instancelock.h"

#include <QDir>
#include <QStandardPaths>

namespace qv::support {

namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

} // namespace

QString InstanceLock::lockFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return folder;
}

void InstanceLock::setLockFolder(const QString& nativeFolder) {
    folderOverride() = nativeFolder;
}

InstanceLock::InstanceLock() {
    const QString folder = lockFolder();
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/quorvex-mainwindow.lock"));
    // Never stale by age: the lock lives as long as the window, and only a dead owner frees it.
    m_lock->setStaleLockTime(0);
    m_held = m_lock->tryLock(0);
}

InstanceLock::~InstanceLock() = default;

} // namespace qv::support
