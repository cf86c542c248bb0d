// The imaging engine's file access: bounded reads of regular files, the header check made before the
// rest of a file is read, and the default writer (the atomic replace).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qv::imaging {

// Bytes one decoded pixel takes in GraphicsMagick's 16-bit pixel cache (four 16-bit samples).
inline constexpr int64_t kBytesPerPixel = 8;
// The first bytes of a file that the header check sees before the rest is read.
inline constexpr size_t kHeaderPrefixBytes = 256 * 1024;

// The largest image file a load reads: an uncompressed 16-bit RGBA image of the pixel limit plus
// 64 MiB of metadata, and never more than the memory budget (the bytes are held while decoding).
int64_t maxImageFileBytes(int64_t pixelLimit, int64_t memoryBudget);

// Reads a regular file for the imaging engine. A folder, device, FIFO or socket is refused with Path/
// File access error (75), a file over maxBytes as an oversized image (321), both naming the file.
// When the file is longer than kHeaderPrefixBytes, headerCheck (if given) sees that many first bytes
// before the rest is read and may throw to refuse the file. Throws ImagingError.
std::vector<uint8_t> readImageFile(const std::string& nativePath, int64_t maxBytes,
                                   const std::function<void(std::span<const uint8_t>)>& headerCheck = {});

// Writes via the atomic replace (unnamed temporary, renamed over the target once complete; targets
// that are not regular files or are write-protected are refused). Throws ImagingError naming the file.
void writeFileReplacing(const std::string& nativePath, std::span<const uint8_t> bytes);

} // namespace qv::imaging
