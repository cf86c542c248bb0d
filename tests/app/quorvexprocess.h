// Running the quorvex program as a process in the end-to-end tests: a headless environment, start,
// and the finished run's status and output.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct Result {
    int code = -1;
    QString err;
    QString out;
};

// The environment without any display, so the program takes console mode.
inline QProcessEnvironment headlessEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

inline void startQuorvex(QProcess& p, const QStringList& args,
                         const QProcessEnvironment& env = headlessEnvironment(),
                         const QString& workingFolder = {}) {
    p.setProgram(QStringLiteral(QV_QUORVEX_EXE));
    if (!workingFolder.isEmpty()) p.setWorkingDirectory(workingFolder);
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice()); // never a terminal: questions take No
    p.setProcessEnvironment(env);
    p.start();
}

// Waits up to 90 seconds; a run that does not end by then is killed and reported as "timed out".
inline Result finish(QProcess& p) {
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("timed out"), QString()};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError()), QString::fromUtf8(p.readAllStandardOutput())};
}
