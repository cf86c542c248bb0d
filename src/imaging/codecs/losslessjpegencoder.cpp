// Lossless JPEG encoder: one interleaved scan, a chosen predictor, standard or optimal Huffman tables.
#include "imaging/codecs/codecutil.h"
#include "imaging/codecs/huffman.h"
#include "imaging/codecs/losslessjpeg.h"

#include <algorithm>
#include <array>
#include <string>

namespace qv::imaging::codecs {
namespace {

[[noreturn]] void fail(const std::string& reason) {
    throw CodecError("lossless JPEG: " + reason);
}

// Writes entropy-coded bits with 0xFF byte stuffing.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void put(uint32_t value, int n) {
        if (n == 0) return;
        m_acc = (m_acc << n) | (value & ((1u << n) - 1));
        m_count += n;
        while (m_count >= 8) {
            m_count -= 8;
            emit(static_cast<uint8_t>(m_acc >> m_count));
        }
        m_acc &= (1ull << m_count) - 1;
    }

    // Pads the last byte with one-bits, as JPEG asks before a marker.
    void flush() {
        if (m_count > 0) put(0x7f, 8 - m_count);
    }

private:
    void emit(uint8_t b) {
        m_out.push_back(b);
        if (b == 0xff) m_out.push_back(0x00);
    }

    std::vector<uint8_t>& m_out;
    uint64_t m_acc = 0;
    int m_count = 0;
};

int category(int diff) {
    int a = diff < 0 ? -diff : diff;
    int s = 0;
    while (a > 0) {
        ++s;
        a >>= 1;
    }
    return s;
}

// Walks the image in scan order computing each sample's prediction difference (modulo 2^16, as
// the decoder reconstructs it) and hands it to fn(component, difference, pixelIndex).
template <typename Fn>
void forEachDifference(const PixelBuffer& image, int predictor, int shift, int restartRows, Fn fn) {
    const int width = image.width;
    const size_t nf = static_cast<size_t>(image.channels);
    const size_t stride = static_cast<size_t>(width) * nf;
    const int initial = 1 << (image.bitsPerSample - shift - 1);
    const uint16_t* s = image.samples.data();
    auto val = [&](size_t i) { return static_cast<int>(s[i] >> shift); };
    for (int y = 0; y < image.height; ++y) {
        const bool intervalStart = y == 0 || (restartRows > 0 && y % restartRows == 0);
        for (int x = 0; x < width; ++x) {
            for (size_t c = 0; c < nf; ++c) {
                const size_t i = static_cast<size_t>(y) * stride + static_cast<size_t>(x) * nf + c;
                int pred;
                if (intervalStart && x == 0) {
                    pred = initial;
                } else if (intervalStart) {
                    pred = val(i - nf);
                } else if (x == 0) {
                    pred = val(i - stride);
                } else {
                    const int ra = val(i - nf), rb = val(i - stride), rc = val(i - stride - nf);
                    pred = predictSample(predictor, ra, rb, rc);
                }
                const int m = (val(i) - pred) & 0xffff;
                fn(c, m == 32768 ? 32768 : (m < 32768 ? m : m - 65536), y * width + x);
            }
        }
    }
}

void putMarker(std::vector<uint8_t>& out, uint8_t marker) {
    out.push_back(0xff);
    out.push_back(marker);
}

} // namespace

std::vector<uint8_t> encodeLosslessJpeg(const PixelBuffer& image, const LosslessJpegOptions& options) {
    validate(image, "lossless JPEG");
    if (image.width > 65535 || image.height > 65535) fail("the image is larger than 65535 pixels on a side");
    const int precision = image.bitsPerSample;
    if (precision < 2) fail("the bit depth must be 2 to 16");
    if (options.predictor < 1 || options.predictor > 7)
        fail("the predictor must be 1 to 7, not " + std::to_string(options.predictor));
    if (options.pointTransform < 0 || options.pointTransform >= precision) fail("invalid point transform");
    const int nf = image.channels;
    const int shift = options.pointTransform;
    int restartRows = std::max(0, options.restartRows);
    if (restartRows > 0) restartRows = std::clamp(restartRows, 1, std::max(1, 65535 / image.width));
    if (restartRows >= image.height) restartRows = 0;

    std::vector<HuffmanSpec> specs;
    if (options.optimalHuffman) {
        std::vector<std::array<uint32_t, 17>> freq(static_cast<size_t>(nf));
        forEachDifference(image, options.predictor, shift, restartRows,
                          [&](size_t c, int d, int) { ++freq[c][d == 32768 ? 16 : category(d)]; });
        for (const auto& f : freq)
            specs.push_back(buildOptimalHuffman(f));
    } else {
        specs.push_back(standardLosslessHuffman());
    }
    std::vector<HuffmanEncoder> encoders;
    for (const HuffmanSpec& s : specs)
        encoders.emplace_back(s);

    std::vector<uint8_t> out;
    out.reserve(image.samples.size() + 1024);
    putMarker(out, 0xd8);
    // Component identifiers R, G, B and an Adobe marker with transform 0 tell readers the three
    // components are RGB, not YCbCr.
    const bool rgb = nf >= 3;
    if (rgb) {
        putMarker(out, 0xee);
        putBe16(out, 14);
        for (char ch : std::string("Adobe"))
            out.push_back(static_cast<uint8_t>(ch));
        putBe16(out, 100); // version
        putBe16(out, 0);
        putBe16(out, 0);
        out.push_back(0); // transform: none
    }
    putMarker(out, 0xc3);
    putBe16(out, 8 + 3 * static_cast<uint32_t>(nf));
    out.push_back(static_cast<uint8_t>(precision));
    putBe16(out, static_cast<uint32_t>(image.height));
    putBe16(out, static_cast<uint32_t>(image.width));
    out.push_back(static_cast<uint8_t>(nf));
    static constexpr std::array<uint8_t, 4> kRgbIds{'R', 'G', 'B', 'A'};
    for (int c = 0; c < nf; ++c) {
        out.push_back(rgb ? kRgbIds[static_cast<size_t>(c)] : static_cast<uint8_t>(c + 1));
        out.push_back(0x11);
        out.push_back(0);
    }
    for (size_t t = 0; t < specs.size(); ++t) {
        putMarker(out, 0xc4);
        putBe16(out, 2 + 17 + static_cast<uint32_t>(specs[t].symbols.size()));
        out.push_back(static_cast<uint8_t>(t));
        out.insert(out.end(), specs[t].counts.begin(), specs[t].counts.end());
        out.insert(out.end(), specs[t].symbols.begin(), specs[t].symbols.end());
    }
    if (restartRows > 0) {
        putMarker(out, 0xdd);
        putBe16(out, 4);
        putBe16(out, static_cast<uint32_t>(restartRows * image.width));
    }
    putMarker(out, 0xda);
    putBe16(out, 6 + 2 * static_cast<uint32_t>(nf));
    out.push_back(static_cast<uint8_t>(nf));
    for (int c = 0; c < nf; ++c) {
        out.push_back(rgb ? kRgbIds[static_cast<size_t>(c)] : static_cast<uint8_t>(c + 1));
        out.push_back(static_cast<uint8_t>((specs.size() > 1 ? c : 0) << 4));
    }
    out.push_back(static_cast<uint8_t>(options.predictor));
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(shift));

    BitWriter bits(out);
    int restartCount = 0;
    forEachDifference(image, options.predictor, shift, restartRows, [&](size_t c, int d, int pixel) {
        const int row = pixel / image.width;
        if (restartRows > 0 && c == 0 && pixel % image.width == 0 && row > 0 && row % restartRows == 0) {
            bits.flush();
            putMarker(out, static_cast<uint8_t>(0xd0 + (restartCount++ & 7)));
        }
        const HuffmanEncoder& enc = encoders[specs.size() > 1 ? c : 0];
        if (d == 32768) {
            bits.put(enc.code[16], enc.length[16]);
            return;
        }
        const int s = category(d);
        bits.put(enc.code[static_cast<size_t>(s)], enc.length[static_cast<size_t>(s)]);
        if (s > 0) bits.put(static_cast<uint32_t>(d > 0 ? d : d - 1), s);
    });
    bits.flush();
    putMarker(out, 0xd9);
    return out;
}

} // namespace qv::imaging::codecs
