// qv_refgen: writes the reference document (RTF) from its Markdown source; run by the build.
//   qv_refgen <reference.md> <index.rtf>
#include "editor/referencertf.h"
#include "files/atomicfile.h"
#include "support/filehelpers.h"

#include <QFile>
#include <QString>

#include <cstdio>

// Converts one Markdown file to RTF and returns 2 for a wrong argument count, 1 when reading or
// writing fails and 0 on success, which lets a build step stop on failure. The source is read as
// UTF-8 and converted whole before the target is touched.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv_refgen <reference.md> <index.rtf>\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qv_refgen: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray rtf = qv::editor::referenceRtf(QString::fromUtf8(source.readAll()));
    try {
        qv::support::writeFileAtomically(QString::fromLocal8Bit(argv[2]), QByteArrayView(rtf));
    } catch (const qv::files::AtomicWriteError& error) {
        std::fprintf(stderr, "qv_refgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
