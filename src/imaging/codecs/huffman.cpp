// Huffman code construction for the lossless JPEG codec (length-limited optimal codes, canonical codes).
#include "imaging/codecs/huffman.h"

#include "imaging/codecs/pixelbuffer.h"

#include <algorithm>
#include <numeric>

namespace qv::imaging::codecs {

HuffmanSpec buildOptimalHuffman(const std::array<uint32_t, 17>& frequencies) {
    // Symbol 17 is a placeholder with frequency 1 that takes the all-ones code, which JPEG forbids; it is
    // dropped at the end, exactly as the JPEG standard's own procedure does.
    constexpr int kSymbols = 18;
    std::array<uint64_t, kSymbols> freq{};
    for (int i = 0; i < 17; ++i)
        freq[i] = frequencies[i];
    freq[17] = 1;
    std::array<int, kSymbols> codeSize{};
    std::array<int, kSymbols> others;
    others.fill(-1);

    // Repeatedly merge the two least frequent trees (ties broken towards the larger symbol number).
    for (;;) {
        int v1 = -1, v2 = -1;
        for (int i = 0; i < kSymbols; ++i) {
            if (freq[i] == 0) continue;
            if (v1 < 0 || freq[i] <= freq[v1]) v1 = i;
        }
        for (int i = 0; i < kSymbols; ++i) {
            if (freq[i] == 0 || i == v1) continue;
            if (v2 < 0 || freq[i] <= freq[v2]) v2 = i;
        }
        if (v2 < 0) break;
        freq[v1] += freq[v2];
        freq[v2] = 0;
        ++codeSize[v1];
        while (others[v1] >= 0) {
            v1 = others[v1];
            ++codeSize[v1];
        }
        others[v1] = v2;
        ++codeSize[v2];
        while (others[v2] >= 0) {
            v2 = others[v2];
            ++codeSize[v2];
        }
    }

    std::array<int, 40> bits{};
    for (int i = 0; i < kSymbols; ++i)
        if (codeSize[i] > 0) ++bits[std::min(codeSize[i], 39)];

    // Limit lengths to 16: move pairs of leaves from too-long levels up the tree.
    for (int i = 39; i > 16; --i) {
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0)
                --j;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    }
    // Remove the placeholder's code (the longest one).
    int longest = 16;
    while (longest > 0 && bits[longest] == 0)
        --longest;
    --bits[longest];

    HuffmanSpec spec;
    for (int i = 1; i <= 16; ++i)
        spec.counts[i - 1] = static_cast<uint8_t>(bits[i]);
    // Symbols in order of code length, then symbol value.
    for (int len = 1; len < 40; ++len)
        for (int s = 0; s < 17; ++s)
            if (codeSize[s] == len) spec.symbols.push_back(static_cast<uint8_t>(s));
    return spec;
}

HuffmanSpec standardLosslessHuffman() {
    HuffmanSpec spec;
    spec.counts = {0, 1, 5, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0};
    for (int s = 0; s <= 16; ++s)
        spec.symbols.push_back(static_cast<uint8_t>(s));
    return spec;
}

HuffmanEncoder::HuffmanEncoder(const HuffmanSpec& spec) {
    uint32_t codeValue = 0;
    size_t k = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int n = 0; n < spec.counts[len - 1]; ++n, ++k) {
            const uint8_t sym = spec.symbols.at(k);
            code[sym] = static_cast<uint16_t>(codeValue);
            length[sym] = static_cast<uint8_t>(len);
            ++codeValue;
        }
        codeValue <<= 1;
    }
}

void HuffmanDecoder::build(const HuffmanSpec& spec) {
    const int total = std::accumulate(spec.counts.begin(), spec.counts.end(), 0);
    if (total == 0 || total > 256 || static_cast<size_t>(total) != spec.symbols.size())
        throw CodecError("lossless JPEG: invalid Huffman table");
    symbols = spec.symbols;
    fast.fill(0);
    maxCode.fill(-1);
    int32_t codeValue = 0;
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        const int n = spec.counts[len - 1];
        // More codes than the length allows cannot be decoded unambiguously (and would overrun the lookup).
        if (codeValue + n > (1 << len)) throw CodecError("lossless JPEG: Huffman table has too many codes");
        valOffset[len] = k - codeValue;
        for (int i = 0; i < n; ++i, ++k, ++codeValue) {
            if (len <= kLookBits) {
                const int shift = kLookBits - len;
                const int first = codeValue << shift;
                for (int p = 0; p < (1 << shift); ++p)
                    fast[first + p] = static_cast<uint16_t>((len << 8) | symbols[k]);
            }
        }
        if (n > 0) maxCode[len] = codeValue - 1;
        codeValue <<= 1;
    }
    maxCode[17] = 0x7fffffff;
    defined = true;
}

} // namespace qv::imaging::codecs
