// Display probing: a connection to the Wayland socket or the X11 display, and Qt's platform plugins.
#include "app/quorvex/displayprobe.h"

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QString>

#include <cstddef>
#include <cstring>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qv::app {

namespace {

bool connects(int family, const sockaddr* address, socklen_t length) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, address, length) == 0;
    ::close(fd);
    return ok;
}

bool unixSocketAccepts(const QByteArray& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.isEmpty() || size_t(path.size()) + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()));
    return connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

bool x11DisplayAccepts(const QByteArray& display) {
    // [host]:number[.screen]; an empty host or "unix" means the local socket.
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0) return false;
    const QByteArray host = display.left(colon);
    bool ok = false;
    const int number = display.mid(colon + 1).split('.').value(0).toInt(&ok);
    if (!ok) return false;
    if (host.isEmpty() || host == "unix") {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        return unixSocketAccepts(path, true) || unixSocketAccepts(path, false);
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(6000 + number).constData(), &hints, &found) != 0)
        return false;
    bool accepted = false;
    for (addrinfo* a = found; a && !accepted; a = a->ai_next)
        accepted = connects(a->ai_family, a->ai_addr, a->ai_addrlen);
    ::freeaddrinfo(found);
    return accepted;
}

} // namespace

bool displayAvailable() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    // Qt ends the process when it cannot open its platform, so both the display and Qt's plugin for it
    // are checked first: without either, the run goes to console mode instead.
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    const auto hasPlugin = [&plugins](const QString& pattern) {
        return !plugins.entryList({pattern}, QDir::Files).isEmpty();
    };
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!wayland.isEmpty() && hasPlugin(QStringLiteral("libqwayland*"))) {
        const QByteArray path =
            wayland.startsWith('/') ? wayland : qgetenv("XDG_RUNTIME_DIR") + '/' + wayland;
        if (unixSocketAccepts(path, false)) return true;
    }
    const QByteArray x11 = qgetenv("DISPLAY");
    return !x11.isEmpty() && hasPlugin(QStringLiteral("libqxcb*")) && x11DisplayAccepts(x11);
}

} // namespace qv::app
