// Lossless JPEG decoder: marker parsing, Huffman entropy decoding and the seven predictors.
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

// Reads entropy-coded bits: removes stuffed zero bytes and stops at the next marker. Bits past the
// end of the segment are supplied as zeros for lookahead only; consuming one means the data is cut.
class BitReader {
public:
    BitReader(std::span<const uint8_t> data, size_t pos) : m_data(data), m_pos(pos) {}

    size_t position() const { return m_pos; }

    int decode(const HuffmanDecoder& table) {
        if (m_bits < 32) fill();
        const uint32_t look = static_cast<uint32_t>(m_buf >> (64 - HuffmanDecoder::kLookBits));
        const uint16_t entry = table.fast[look];
        if (entry != 0) {
            consume(entry >> 8);
            return entry & 0xff;
        }
        for (int len = HuffmanDecoder::kLookBits + 1; len <= 16; ++len) {
            const int32_t code = static_cast<int32_t>(m_buf >> (64 - len));
            if (code <= table.maxCode[len]) {
                const int32_t k = table.valOffset[len] + code;
                if (k < 0 || static_cast<size_t>(k) >= table.symbols.size()) break;
                consume(len);
                return table.symbols[static_cast<size_t>(k)];
            }
        }
        fail("invalid Huffman code in the image data");
    }

    uint32_t bits(int n) {
        if (m_bits < 32) fill();
        const uint32_t v = static_cast<uint32_t>(m_buf >> (64 - n));
        consume(n);
        return v;
    }

    // Drops the bits of the current restart interval and moves past the restart marker that must follow.
    void restart() {
        m_buf = 0;
        m_bits = 0;
        m_padBits = 0;
        m_atMarker = false;
        while (m_pos + 1 < m_data.size() &&
               !(m_data[m_pos] == 0xff && m_data[m_pos + 1] != 0x00 && m_data[m_pos + 1] != 0xff))
            ++m_pos;
        if (m_pos + 1 >= m_data.size() || m_data[m_pos + 1] < 0xd0 || m_data[m_pos + 1] > 0xd7)
            fail("a restart marker is missing");
        m_pos += 2;
    }

private:
    void fill() {
        while (m_bits <= 56) {
            uint64_t byte = 0;
            bool real = false;
            if (!m_atMarker && m_pos < m_data.size()) {
                const uint8_t b = m_data[m_pos];
                if (b != 0xff) {
                    byte = b;
                    ++m_pos;
                    real = true;
                } else if (m_pos + 1 < m_data.size() && m_data[m_pos + 1] == 0x00) {
                    byte = 0xff;
                    m_pos += 2;
                    real = true;
                } else {
                    m_atMarker = true;
                }
            }
            if (!real) m_padBits += 8;
            m_buf |= byte << (56 - m_bits);
            m_bits += 8;
        }
    }

    void consume(int n) {
        if (n > m_bits - m_padBits) fail("the image data is truncated");
        m_buf <<= n;
        m_bits -= n;
    }

    std::span<const uint8_t> m_data;
    size_t m_pos;
    uint64_t m_buf = 0;
    int m_bits = 0;
    int m_padBits = 0; // how many of the m_bits at the tail are padding, not data
    bool m_atMarker = false;
};

struct Component {
    int id = 0;
    int h = 1;
    int v = 1;
    bool decoded = false;
};

struct Frame {
    LosslessJpegInfo info;
    std::vector<Component> components;
};

uint16_t be16(std::span<const uint8_t> d, size_t p) {
    return static_cast<uint16_t>((d[p] << 8) | d[p + 1]);
}

Frame parseFrame(std::span<const uint8_t> seg) {
    if (seg.size() < 6) fail("frame header too short");
    Frame f;
    f.info.precision = seg[0];
    f.info.height = be16(seg, 1);
    f.info.width = be16(seg, 3);
    f.info.components = seg[5];
    if (f.info.precision < 2 || f.info.precision > 16)
        fail("unsupported precision of " + std::to_string(f.info.precision) + " bits");
    if (f.info.height == 0) fail("the image height is given by a DNL marker, which is not supported");
    if (f.info.width == 0) fail("the image width is zero");
    if (f.info.components < 1 || f.info.components > 4)
        fail("unsupported component count " + std::to_string(f.info.components));
    if (seg.size() < 6 + 3 * static_cast<size_t>(f.info.components)) fail("frame header too short");
    for (int i = 0; i < f.info.components; ++i) {
        Component c;
        c.id = seg[6 + 3 * i];
        c.h = seg[7 + 3 * i] >> 4;
        c.v = seg[7 + 3 * i] & 15;
        for (const Component& o : f.components)
            if (o.id == c.id) fail("two components share one identifier");
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) fail("invalid sampling factors");
        if (!f.components.empty() && (c.h != f.components[0].h || c.v != f.components[0].v))
            fail("subsampled components are not supported");
        f.components.push_back(c);
    }
    return f;
}

void parseHuffmanTables(std::span<const uint8_t> seg, std::array<HuffmanDecoder, 4>& tables) {
    size_t p = 0;
    while (p < seg.size()) {
        if (seg.size() - p < 17) fail("Huffman table segment too short");
        const int tc = seg[p] >> 4;
        const int th = seg[p] & 15;
        HuffmanSpec spec;
        int total = 0;
        for (int i = 0; i < 16; ++i) {
            spec.counts[i] = seg[p + 1 + i];
            total += spec.counts[i];
        }
        p += 17;
        if (seg.size() - p < static_cast<size_t>(total)) fail("Huffman table segment too short");
        spec.symbols.assign(seg.begin() + static_cast<std::ptrdiff_t>(p),
                            seg.begin() + static_cast<std::ptrdiff_t>(p + total));
        p += static_cast<size_t>(total);
        if (th > 3 || tc > 1) fail("invalid Huffman table number");
        if (tc == 0) tables[th].build(spec); // lossless scans use only the DC-class tables
    }
}

struct Scan {
    std::vector<int> comps;  // frame component indices, in scan order
    std::vector<int> tables; // Huffman table per scan component
    int predictor = 1;
    int pointTransform = 0;
};

Scan parseScanHeader(std::span<const uint8_t> seg, Frame& frame,
                     const std::array<HuffmanDecoder, 4>& tables) {
    if (seg.empty()) fail("scan header too short");
    const int ns = seg[0];
    if (ns < 1 || ns > 4 || seg.size() < 4 + 2 * static_cast<size_t>(ns)) fail("invalid scan header");
    Scan scan;
    for (int i = 0; i < ns; ++i) {
        const int id = seg[1 + 2 * i];
        const int td = seg[2 + 2 * i] >> 4;
        auto it = std::find_if(frame.components.begin(), frame.components.end(),
                               [id](const Component& c) { return c.id == id; });
        if (it == frame.components.end()) fail("the scan names an unknown component");
        if (it->decoded) fail("a component occurs in two scans");
        if (td > 3 || !tables[td].defined) fail("the scan uses an undefined Huffman table");
        it->decoded = true;
        scan.comps.push_back(static_cast<int>(it - frame.components.begin()));
        scan.tables.push_back(td);
    }
    const size_t p = 1 + 2 * static_cast<size_t>(ns);
    scan.predictor = seg[p];
    scan.pointTransform = seg[p + 2] & 15;
    if (scan.predictor > 7) fail("invalid predictor " + std::to_string(scan.predictor));
    if (scan.pointTransform >= frame.info.precision) fail("invalid point transform");
    if (ns > 1 && (frame.components[0].h != 1 || frame.components[0].v != 1))
        fail("interleaved scans need 1x1 sampling factors");
    return scan;
}

// Decodes one scan into out (unshifted by the point transform until the scan ends); returns the byte
// position just after the entropy-coded data.
size_t decodeScan(std::span<const uint8_t> data, size_t pos, const Scan& scan,
                  const std::array<HuffmanDecoder, 4>& tables, int restartInterval, PixelBuffer& out) {
    const int width = out.width;
    const int height = out.height;
    const size_t nf = static_cast<size_t>(out.channels);
    const size_t stride = static_cast<size_t>(width) * nf;
    const int ns = static_cast<int>(scan.comps.size());
    const int bitsUsed = out.bitsPerSample - scan.pointTransform;
    const int initial = 1 << (bitsUsed - 1);
    const uint32_t mask = (1u << bitsUsed) - 1;
    uint16_t* samples = out.samples.data();

    BitReader reader(data, pos);
    std::array<bool, 4> fresh{true, true, true, true};
    bool firstLine = true;
    int untilRestart = restartInterval;

    for (int y = 0; y < height; ++y) {
        if (y > 0) firstLine = false;
        for (int x = 0; x < width; ++x) {
            if (restartInterval > 0 && untilRestart == 0) {
                reader.restart();
                untilRestart = restartInterval;
                fresh = {true, true, true, true};
                firstLine = true;
            }
            for (int k = 0; k < ns; ++k) {
                const size_t i = static_cast<size_t>(y) * stride + static_cast<size_t>(x) * nf +
                                 static_cast<size_t>(scan.comps[k]);
                int pred;
                if (fresh[k]) {
                    pred = initial;
                    fresh[k] = false;
                } else if (firstLine) {
                    pred = samples[i - nf];
                } else if (x == 0) {
                    pred = samples[i - stride];
                } else {
                    const int ra = samples[i - nf];
                    const int rb = samples[i - stride];
                    const int rc = samples[i - stride - nf];
                    pred = predictSample(scan.predictor, ra, rb, rc);
                }
                const int s = reader.decode(tables[scan.tables[k]]);
                int diff = 0;
                if (s == 16) {
                    diff = 32768;
                } else if (s > 16) {
                    fail("invalid difference category");
                } else if (s > 0) {
                    const int v = static_cast<int>(reader.bits(s));
                    diff = v < (1 << (s - 1)) ? v - (1 << s) + 1 : v;
                }
                samples[i] = static_cast<uint16_t>(static_cast<uint32_t>(pred + diff) & mask);
            }
            --untilRestart;
        }
    }
    if (scan.pointTransform > 0) {
        for (size_t i = 0; i < out.samples.size(); i += nf)
            for (int c : scan.comps)
                samples[i + static_cast<size_t>(c)] <<= scan.pointTransform;
    }
    return reader.position();
}

// Walks the segments; calls onFrame at SOF3 and onScan at each SOS. Returns early when a callback says so.
template <typename FrameFn, typename ScanFn>
void walkSegments(std::span<const uint8_t> data, FrameFn onFrame, ScanFn onScan) {
    if (data.size() < 4 || data[0] != 0xff || data[1] != 0xd8) fail("not a JPEG stream");
    size_t pos = 2;
    for (;;) {
        while (pos < data.size() && data[pos] != 0xff)
            ++pos; // tolerate junk between segments
        while (pos < data.size() && data[pos] == 0xff)
            ++pos;
        if (pos >= data.size()) return;
        const uint8_t marker = data[pos++];
        if (marker == 0xd9) return;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
        if (marker == 0xd8) fail("unexpected start-of-image marker");
        if (pos + 2 > data.size()) fail("segment header is truncated");
        const size_t len = be16(data, pos);
        if (len < 2 || pos + len > data.size()) fail("segment is truncated");
        const auto seg = data.subspan(pos + 2, len - 2);
        pos += len;
        if (marker == 0xc3) {
            if (!onFrame(seg)) return;
        } else if ((marker >= 0xc0 && marker <= 0xcf) && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            const char* hex = "0123456789ABCDEF";
            fail(std::string("not a lossless JPEG (frame type 0x") + hex[marker >> 4] + hex[marker & 15] +
                 ")");
        } else if (marker == 0xcc) {
            fail("arithmetic coding is not supported");
        } else {
            pos = onScan(marker, seg, pos);
            if (pos == 0) return;
        }
    }
}

} // namespace

bool isLosslessJpeg(std::span<const uint8_t> data) {
    try {
        return probeLosslessJpeg(data).width > 0;
    } catch (const CodecError&) {
        return false;
    }
}

LosslessJpegInfo probeLosslessJpeg(std::span<const uint8_t> data) {
    LosslessJpegInfo info;
    bool haveFrame = false;
    walkSegments(
        data,
        [&](std::span<const uint8_t> seg) {
            info = parseFrame(seg).info;
            haveFrame = true;
            return true;
        },
        [&](uint8_t marker, std::span<const uint8_t> seg, size_t pos) -> size_t {
            if (marker != 0xda) return pos;
            if (haveFrame && !seg.empty() && seg.size() >= 4 + 2 * static_cast<size_t>(seg[0]))
                info.predictor = seg[1 + 2 * static_cast<size_t>(seg[0])];
            return 0;
        });
    if (!haveFrame) fail("no lossless frame header found");
    return info;
}

PixelBuffer decodeLosslessJpeg(std::span<const uint8_t> data, size_t maxPixels) {
    Frame frame;
    bool haveFrame = false;
    std::array<HuffmanDecoder, 4> tables;
    int restartInterval = 0;
    PixelBuffer out;
    walkSegments(
        data,
        [&](std::span<const uint8_t> seg) {
            if (haveFrame) fail("more than one frame");
            frame = parseFrame(seg);
            haveFrame = true;
            return true;
        },
        [&](uint8_t marker, std::span<const uint8_t> seg, size_t pos) -> size_t {
            if (marker == 0xc4) {
                parseHuffmanTables(seg, tables);
            } else if (marker == 0xdd) {
                if (seg.size() < 2) fail("restart interval segment too short");
                restartInterval = be16(seg, 0);
            } else if (marker == 0xda) {
                if (!haveFrame) fail("scan before the frame header");
                const Scan scan = parseScanHeader(seg, frame, tables);
                const LosslessJpegInfo& info = frame.info;
                const size_t pixels = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
                if (pixels > maxPixels)
                    fail("the image has " + std::to_string(pixels) + " pixels, more than the limit of " +
                         std::to_string(maxPixels));
                // Every sample takes at least one bit, so shorter data cannot hold the scan: refuse it before
                // allocating memory for an image the file cannot describe.
                if ((data.size() - pos) * 8 < pixels * scan.comps.size()) fail("the image data is truncated");
                if (out.empty()) out = PixelBuffer(info.width, info.height, info.components, info.precision);
                return decodeScan(data, pos, scan, tables, restartInterval, out);
            }
            return pos;
        });
    if (!haveFrame) fail("no lossless frame header found");
    for (const Component& c : frame.components)
        if (!c.decoded) fail("the image data is incomplete (a component has no scan)");
    return out;
}

} // namespace qv::imaging::codecs
