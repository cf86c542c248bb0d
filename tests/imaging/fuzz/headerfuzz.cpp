// libFuzzer target for the grey Targa and 32-bit icon readers and the JPEG/WPG header scans, which
// read untrusted bytes before GraphicsMagick sees them. Built outside the test suite (see README.md in this
// folder).
#include "imaging/headerscan.h"
#include "imaging/icoreader.h"
#include "imaging/tgareader.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    (void)qv::imaging::jpegSamplePrecision(bytes);
    (void)qv::imaging::wpgContent(bytes);
    auto check = [](const qv::imaging::PixelBuffer& img) {
        if (img.samples.size() != size_t(img.width) * size_t(img.height) * size_t(img.channels)) std::abort();
        for (uint16_t v : img.samples)
            if (v > 255) std::abort();
    };
    try {
        if (qv::imaging::isOwnTga(bytes)) check(qv::imaging::decodeTga(bytes, 1 << 22));
    } catch (const qv::imaging::CodecError&) {
    }
    for (int entry = 0; entry < 2; ++entry) {
        try {
            if (qv::imaging::isTrueColourIcoEntry(bytes, entry))
                check(qv::imaging::decodeTrueColourIcoEntry(bytes, entry, 1 << 22));
        } catch (const qv::imaging::CodecError&) {
        }
    }
    return 0;
}
