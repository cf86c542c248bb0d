// The PNG encoder. The filtered scanlines are cut into pieces of about a megabyte that threads deflate
// independently, each primed with the 32 KiB before it as its dictionary; the pieces end on a sync
// flush, so their concatenation is one valid zlib stream whose Adler-32 is combined from theirs.
#include "imaging/codecs/pngencoder.h"

#include "imaging/codecs/codecutil.h"
#include "imaging/codecs/pixelbuffer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace qv::imaging::codecs {
namespace {

constexpr size_t pieceSize = size_t(1) << 20;
constexpr size_t windowSize = size_t(1) << 15;

// A chunk whose data is the concatenation of the parts.
void putChunk(std::vector<uint8_t>& out, const char* type,
              std::initializer_list<std::span<const uint8_t>> parts) {
    size_t length = 0;
    for (const auto& part : parts)
        length += part.size();
    putBe32(out, static_cast<uint32_t>(length));
    out.insert(out.end(), type, type + 4);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
        // crc32 takes at most 4 GiB per call (chunks stay far below that) and resets on a null buffer.
        if (!part.empty()) crc = crc32(crc, part.data(), static_cast<uInt>(part.size()));
    }
    putBe32(out, static_cast<uint32_t>(crc));
}

void putChunk(std::vector<uint8_t>& out, const char* type, std::span<const uint8_t> data) {
    putChunk(out, type, {data});
}

// The CPUs this process may run on (a taskset or container limit counts), at least 1.
int availableCpus() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Runs job(i, worker) for i in [0, count) on up to `threads` threads, worker being the index (below
// `threads`) of the thread running it; rethrows the first failure.
template <typename Job> void parallelFor(size_t count, int threads, const Job& job) {
    const size_t workers = std::min<size_t>(count, size_t(std::max(1, threads)));
    if (workers <= 1) {
        for (size_t i = 0; i < count; ++i)
            job(i, size_t(0));
        return;
    }
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&](size_t worker) {
        for (size_t i = next++; i < count; i = next++) {
            try {
                job(i, worker);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < workers; ++t)
        pool.emplace_back(run, t);
    run(0);
    for (auto& t : pool)
        t.join();
    if (failure) std::rethrow_exception(failure);
}

// One scanline of the stream: its raw bytes and the raw bytes of the line above in the same pass.
struct Row {
    const uint8_t* raw;
    const uint8_t* above; // nullptr on a pass's first line
    size_t bytes;
    size_t at; // offset of its filter byte in the filtered stream
};

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Filter type t (1..4) of one line into out; returns the sum of the output bytes as signed values.
size_t filterLine(int t, const Row& r, size_t bpp, uint8_t* out) {
    size_t sum = 0;
    for (size_t i = 0; i < r.bytes; ++i) {
        const int x = r.raw[i];
        const int a = i >= bpp ? r.raw[i - bpp] : 0;
        const int b = r.above ? r.above[i] : 0;
        const int c = i >= bpp && r.above ? r.above[i - bpp] : 0;
        int predicted = 0;
        switch (t) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        default: predicted = paeth(a, b, c); break;
        }
        const auto v = static_cast<uint8_t>(x - predicted);
        out[i] = v;
        sum += v < 128 ? v : 256u - v;
    }
    return sum;
}

void filterRow(const Row& r, size_t bpp, PngFilter filter, uint8_t* out, std::vector<uint8_t>& scratch) {
    uint8_t* line = out + 1;
    if (filter == PngFilter::None || r.bytes == 0) {
        out[0] = 0;
        if (r.bytes) std::memcpy(line, r.raw, r.bytes);
        return;
    }
    // Unfiltered first: its sum is the baseline the others must beat.
    size_t best = 0;
    for (size_t i = 0; i < r.bytes; ++i)
        best += r.raw[i] < 128 ? r.raw[i] : 256u - r.raw[i];
    std::memcpy(line, r.raw, r.bytes);
    out[0] = 0;
    scratch.resize(r.bytes);
    for (int t = 1; t <= 4; ++t) {
        if (t == 2 && !r.above) continue; // "up" on a first line is "none"
        const size_t sum = filterLine(t, r, bpp, scratch.data());
        if (sum < best) {
            best = sum;
            out[0] = static_cast<uint8_t>(t);
            std::memcpy(line, scratch.data(), r.bytes);
        }
    }
}

// The seven Adam7 passes: first column, first row, column step, row step.
constexpr int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

uint8_t zlibHeaderFlags(int level) {
    const int flevel = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
    int flg = flevel << 6;
    flg += 31 - (0x78 * 256 + flg) % 31;
    return static_cast<uint8_t>(flg);
}

// A raw-deflate compressor that one worker keeps for all its pieces: starting one allocates a few
// hundred kilobytes, and many threads mapping and unmapping that at once scale badly.
class Deflater {
public:
    explicit Deflater(int level) {
        if (deflateInit2(&m_z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw CodecError("PNG: the compressor could not start");
    }
    ~Deflater() { deflateEnd(&m_z); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates stream[begin, end) into out (capacity bytes), primed with the window before it and
    // ending on a sync flush, or on the final block for the stream's last piece; returns the size.
    size_t piece(std::span<const uint8_t> stream, size_t begin, size_t end, uint8_t* out, size_t capacity) {
        if (deflateReset(&m_z) != Z_OK) throw CodecError("PNG: compression failed");
        if (begin > 0) {
            const size_t from = begin > windowSize ? begin - windowSize : 0;
            if (deflateSetDictionary(&m_z, stream.data() + from, static_cast<uInt>(begin - from)) != Z_OK)
                throw CodecError("PNG: compression failed");
        }
        m_z.next_in = const_cast<Bytef*>(stream.data() + begin);
        m_z.avail_in = static_cast<uInt>(end - begin);
        m_z.next_out = out;
        m_z.avail_out = static_cast<uInt>(capacity);
        const bool last = end == stream.size();
        const int rc = deflate(&m_z, last ? Z_FINISH : Z_SYNC_FLUSH);
        // The capacity is above zlib's bound for the piece, so one call always completes it.
        if ((last ? rc != Z_STREAM_END : rc != Z_OK) || m_z.avail_in != 0 || m_z.avail_out == 0)
            throw CodecError("PNG: compression failed");
        return capacity - m_z.avail_out;
    }

private:
    z_stream m_z{};
};

void checkImage(const PngImage& image) {
    if (image.width <= 0 || image.height <= 0) throw CodecError("PNG: the image is empty");
    if (image.bitDepth != 8 && image.bitDepth != 16) throw CodecError("PNG: only 8 and 16 bits are written");
    if (image.colour == PngColour::Palette) {
        if (image.bitDepth != 8) throw CodecError("PNG: palette images are written at 8 bits");
        if (image.palette.empty() || image.palette.size() > 256)
            throw CodecError("PNG: a palette holds 1 to 256 colours");
        if (image.paletteAlpha.size() > image.palette.size())
            throw CodecError("PNG: more transparency entries than palette colours");
    }
    const size_t expected = size_t(image.width) * size_t(image.height) * size_t(pngChannels(image.colour)) *
                            size_t(image.bitDepth / 8);
    if (image.data.size() != expected) throw CodecError("PNG: the pixel data does not match the size");
}

} // namespace

int pngChannels(PngColour colour) {
    switch (colour) {
    case PngColour::Grey:
    case PngColour::Palette: return 1;
    case PngColour::GreyAlpha: return 2;
    case PngColour::Rgb: return 3;
    case PngColour::Rgba: return 4;
    }
    return 0;
}

std::vector<uint8_t> encodePngImage(const PngImage& image, const PngEncodeOptions& options,
                                    const PngMetadata& metadata) {
    checkImage(image);
    const int level = std::clamp(options.level, 0, 9);
    const int threads = options.threads > 0 ? options.threads : availableCpus();
    const size_t bpp = size_t(pngChannels(image.colour)) * size_t(image.bitDepth / 8);
    const size_t rowBytes = size_t(image.width) * bpp;

    // The scanlines in stream order; interlaced images first copy each pass into its own buffer.
    std::vector<Row> rows;
    std::vector<std::vector<uint8_t>> passes;
    size_t streamSize = 0;
    const auto addRows = [&](const uint8_t* base, size_t lineBytes, int lines) {
        for (int y = 0; y < lines; ++y) {
            const uint8_t* raw = base + size_t(y) * lineBytes;
            rows.push_back({raw, y > 0 ? raw - lineBytes : nullptr, lineBytes, streamSize});
            streamSize += 1 + lineBytes;
        }
    };
    if (!options.interlaced) {
        rows.reserve(size_t(image.height));
        addRows(image.data.data(), rowBytes, image.height);
    } else {
        for (const auto& p : adam7) {
            const int pw = image.width > p[0] ? (image.width - p[0] + p[2] - 1) / p[2] : 0;
            const int ph = image.height > p[1] ? (image.height - p[1] + p[3] - 1) / p[3] : 0;
            if (pw == 0 || ph == 0) continue;
            const size_t lineBytes = size_t(pw) * bpp;
            std::vector<uint8_t>& pass = passes.emplace_back(lineBytes * size_t(ph));
            parallelFor(size_t(ph), threads, [&](size_t y, size_t) {
                const uint8_t* src = image.data.data() + (size_t(p[1]) + y * size_t(p[3])) * rowBytes;
                uint8_t* dst = pass.data() + y * lineBytes;
                for (int x = 0; x < pw; ++x, dst += bpp) {
                    const uint8_t* from = src + size_t(p[0] + x * p[2]) * bpp;
                    for (size_t k = 0; k < bpp; ++k)
                        dst[k] = from[k];
                }
            });
            addRows(pass.data(), lineBytes, ph);
        }
    }

    // Left uninitialised (every byte is written), so the workers touch their own pages first.
    const std::unique_ptr<uint8_t[]> streamBuffer(new uint8_t[streamSize]);
    const std::span<const uint8_t> stream(streamBuffer.get(), streamSize);
    constexpr size_t rowsPerJob = 16;
    parallelFor((rows.size() + rowsPerJob - 1) / rowsPerJob, threads, [&](size_t job, size_t) {
        std::vector<uint8_t> scratch;
        const size_t end = std::min(rows.size(), (job + 1) * rowsPerJob);
        for (size_t i = job * rowsPerJob; i < end; ++i)
            filterRow(rows[i], bpp, options.filter, streamBuffer.get() + rows[i].at, scratch);
    });

    // Each piece deflates into its own slot of one buffer.
    const size_t pieces = (streamSize + pieceSize - 1) / pieceSize;
    const size_t slot = compressBound(static_cast<uLong>(pieceSize)) + 64;
    const std::unique_ptr<uint8_t[]> packed(new uint8_t[pieces * slot]);
    std::vector<size_t> packedSize(pieces);
    std::vector<uLong> adlers(pieces);
    std::vector<std::unique_ptr<Deflater>> deflaters(size_t(std::max(1, threads)));
    parallelFor(pieces, threads, [&](size_t i, size_t worker) {
        if (!deflaters[worker]) deflaters[worker] = std::make_unique<Deflater>(level);
        const size_t begin = i * pieceSize, end = std::min(streamSize, begin + pieceSize);
        packedSize[i] = deflaters[worker]->piece(stream, begin, end, packed.get() + i * slot, slot);
        adlers[i] = adler32(1L, stream.data() + begin, static_cast<uInt>(end - begin));
    });
    deflaters.clear();
    uLong adler = 1;
    for (size_t i = 0; i < pieces; ++i) {
        const size_t length = std::min(streamSize, (i + 1) * pieceSize) - i * pieceSize;
        adler = adler32_combine(adler, adlers[i], static_cast<z_off_t>(length));
    }

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> data;
    putBe32(data, static_cast<uint32_t>(image.width));
    putBe32(data, static_cast<uint32_t>(image.height));
    data.push_back(static_cast<uint8_t>(image.bitDepth));
    data.push_back(static_cast<uint8_t>(image.colour));
    data.push_back(0); // deflate
    data.push_back(0); // adaptive filtering (the only method)
    data.push_back(options.interlaced ? 1 : 0);
    putChunk(out, "IHDR", data);

    if (!metadata.icc.empty()) {
        data.assign(metadata.iccName.begin(),
                    metadata.iccName.begin() + ptrdiff_t(std::min<size_t>(79, metadata.iccName.size())));
        data.push_back(0);
        data.push_back(0); // zlib
        uLongf packedSize = compressBound(static_cast<uLong>(metadata.icc.size()));
        const size_t at = data.size();
        data.resize(at + packedSize);
        if (compress2(data.data() + at, &packedSize, metadata.icc.data(),
                      static_cast<uLong>(metadata.icc.size()), level) != Z_OK)
            throw CodecError("PNG: the colour profile could not be compressed");
        data.resize(at + packedSize);
        putChunk(out, "iCCP", data);
    }
    if (metadata.pixelsPerMetreX && metadata.pixelsPerMetreY) {
        data.clear();
        putBe32(data, metadata.pixelsPerMetreX);
        putBe32(data, metadata.pixelsPerMetreY);
        data.push_back(1); // per metre
        putChunk(out, "pHYs", data);
    }
    if (image.colour == PngColour::Palette) {
        data.clear();
        for (const Rgb8& c : image.palette)
            data.insert(data.end(), {c.r, c.g, c.b});
        putChunk(out, "PLTE", data);
        if (!image.paletteAlpha.empty()) putChunk(out, "tRNS", image.paletteAlpha);
    }
    std::span<const uint8_t> exif = metadata.exif;
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) exif = exif.subspan(6);
    if (!exif.empty()) putChunk(out, "eXIf", exif);
    if (!metadata.xmp.empty()) {
        static const char keyword[] = "XML:com.adobe.xmp";
        data.assign(keyword, keyword + sizeof keyword); // with its NUL
        data.insert(data.end(), {0, 0, 0, 0});          // uncompressed, no language, no translated keyword
        data.insert(data.end(), metadata.xmp.begin(), metadata.xmp.end());
        putChunk(out, "iTXt", data);
    }
    if (!metadata.comment.empty()) {
        // The comment's bytes as they came (JPEG and GIF comments carry no encoding), as tEXt.
        static const char keyword[] = "Comment";
        data.assign(keyword, keyword + sizeof keyword);
        data.insert(data.end(), metadata.comment.begin(), metadata.comment.end());
        putChunk(out, "tEXt", data);
    }

    // One IDAT per piece: the zlib header goes before the first, the Adler-32 after the last.
    const uint8_t header[2] = {0x78, zlibHeaderFlags(level)};
    std::vector<uint8_t> trailer;
    putBe32(trailer, static_cast<uint32_t>(adler));
    for (size_t i = 0; i < pieces; ++i)
        putChunk(out, "IDAT",
                 {i == 0 ? std::span<const uint8_t>(header) : std::span<const uint8_t>(),
                  std::span<const uint8_t>(packed.get() + i * slot, packedSize[i]),
                  i + 1 == pieces ? std::span<const uint8_t>(trailer) : std::span<const uint8_t>()});
    putChunk(out, "IEND", {});
    return out;
}

} // namespace qv::imaging::codecs
