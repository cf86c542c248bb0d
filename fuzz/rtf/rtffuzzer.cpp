// libFuzzer target of the RTF reader: any bytes must read without a crash, a hang or undefined
// behaviour, and leave the document empty when they are refused.
#include "editor/rtfreader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTextDocument document;
    const auto result = qv::editor::readRtf(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &document);
    if (!result.ok && !document.isEmpty()) std::abort();
    return 0;
}
