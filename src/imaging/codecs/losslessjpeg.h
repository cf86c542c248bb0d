// Lossless JPEG (sequential lossless process with Huffman coding, SOF3): decoder and encoder.
#pragma once

#include "imaging/codecs/pixelbuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::imaging::codecs {

// Facts from the frame header, readable without decoding the scans.
struct LosslessJpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    int precision = 0; // bits per sample, 2..16
    int predictor = 0; // selection value of the first scan, 0 when no scan header was found
};

struct LosslessJpegOptions {
    int predictor = 1;      // 1..7: Ra, Rb, Rc, Ra+Rb-Rc, Ra+(Rb-Rc)/2, Rb+(Ra-Rc)/2, (Ra+Rb)/2
    int pointTransform = 0; // low bits dropped before coding (0 keeps the image exact)
    bool optimalHuffman = true;
    int restartRows = 0; // a restart marker every this many rows; 0 = none
};

// Decoding refuses images with more pixels than this unless the caller passes its own limit.
inline constexpr size_t kDefaultMaxPixels = 200'000'000;

// The prediction of a sample from its left (ra), upper (rb) and upper-left (rc) neighbours for the
// selection values 1..7; any other value (0: no prediction) predicts 0. Encoder and decoder must
// agree on it to the bit.
inline int predictSample(int predictor, int ra, int rb, int rc) {
    switch (predictor) {
    case 1: return ra;
    case 2: return rb;
    case 3: return rc;
    case 4: return ra + rb - rc;
    case 5: return ra + ((rb - rc) >> 1);
    case 6: return rb + ((ra - rc) >> 1);
    case 7: return (ra + rb) >> 1;
    default: return 0;
    }
}

// True when the bytes start with a JPEG SOI and the first frame header is SOF3.
bool isLosslessJpeg(std::span<const uint8_t> data);

// Reads the frame header; throws CodecError when there is none or it is not a lossless frame.
LosslessJpegInfo probeLosslessJpeg(std::span<const uint8_t> data);

// Decodes a whole image: 1 component gives grey, 2 grey+alpha, 3 RGB, 4 four channels as stored.
// bitsPerSample of the result is the file's precision (2..16), samples are not rescaled.
PixelBuffer decodeLosslessJpeg(std::span<const uint8_t> data, size_t maxPixels = kDefaultMaxPixels);

// Encodes all channels of the image in one interleaved scan at its bitsPerSample (2..16).
std::vector<uint8_t> encodeLosslessJpeg(const PixelBuffer& image, const LosslessJpegOptions& options = {});

} // namespace qv::imaging::codecs
