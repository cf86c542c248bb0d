// The per-user lock the main window holds while it is open, so a second copy of the program can tell
// that another one runs (it then leaves the stored window placement alone).
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace qv::support {

// Takes the lock at construction when it is free. A lock left by a program that died is taken over
// (QLockFile checks whether the process that wrote it still runs), so a crash never blocks the
// placement for good. The lock is released with the object.
class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when another running copy held the lock, so this one could not take it.
    bool otherInstanceRunning() const { return !m_held; }

    // The folder of the lock file (native form): the per-user runtime folder, else the per-user
    // data folder. setLockFolder points it elsewhere (tests); an empty text restores the default.
    static QString lockFolder();
    static void setLockFolder(const QString& nativeFolder);

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

} // namespace qv::support
