// ReadAhead: while the script works on one photo of a run, worker threads read the next photos' files,
// decode JPEGs at the scale the run's saves last needed (or whole) and convert them ahead when the run's
// conversion is known, so that the next load or save finds them ready.
#pragma once

#include "imaging/jpegreader.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace qv::imaging {

// What the script sees never depends on the workers: the engine still reads every file itself (so a
// missing or unreadable file fails at the same statement with the same error), and a decode made
// ahead is used only when it was made from exactly the bytes the engine read, at exactly the scale
// the engine would have decoded at (the same libjpeg call gives the same pixels); a file converted
// ahead only when the bytes and every setting that shapes it match. The workers stay at most three
// photos ahead and hold no more than a quarter of the memory budget.
class ReadAhead {
public:
    ReadAhead();
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The run's photos in order (native paths); empty ends read-ahead and drops what was read.
    void setFiles(std::vector<std::string> paths);
    void setMemoryBudget(int64_t bytes);
    // The engine starts loading path: the workers move on to the three photos after it in the list.
    void loading(const std::string& path);
    // The size the last direct downscale asked the decode for (at least hintWidth x hintHeight of the
    // whole photo, upright): the next photos are decoded at the scale the last request for a photo of
    // the same shape (landscape or portrait, upright by its EXIF orientation) picks for them, or the
    // other shape's turned to theirs (a batch script asks much the same of every photo of a shape).
    // kWholePhoto for both asks for decodes at full size (a direct save of the whole photo).
    void noteRequest(unsigned hintWidth, unsigned hintHeight);
    static constexpr unsigned kWholePhoto = 1u << 30;
    // The decode of path made ahead at `eighths`, if it was made from these very bytes; waits for a
    // decode of that photo under way. Nothing otherwise (the caller decodes).
    std::optional<DecodedJpeg> takeDecoded(const std::string& path, std::span<const uint8_t> bytes,
                                           int eighths);

    // A whole-photo conversion the engine just did (a JPEG saved as WebP or JPEG from its decode):
    // the workers convert the next photos they decode whole the same way. `key` names the target type
    // and every setting that shapes the file; convert gives the file and the orientation it turned the
    // photo by, or nothing.
    struct Converted {
        std::vector<uint8_t> file;
        int orientation = 1;
    };
    using Converter =
        std::function<std::optional<Converted>(std::span<const uint8_t> bytes, const DecodedJpeg&)>;
    void noteConversion(std::string key, Converter convert);
    // The file converted ahead from exactly these bytes under this key (the entry is then used up);
    // waits for a photo under way. Nothing otherwise, and the entry stays for takeDecoded.
    std::optional<Converted> takeConverted(const std::string& path, std::span<const uint8_t> bytes,
                                           const std::string& key);

private:
    struct Entry {
        std::string path;
        bool busy = false; // a worker is reading it
        bool done = false;
        std::vector<uint8_t> bytes;
        std::optional<DecodedJpeg> decoded;
        int eighths = 0;
        std::optional<Converted> converted;
        std::string convertedKey;
        int64_t held() const;
    };
    void work(std::stop_token stop);
    // The entry of path once no worker is busy with it (end() when there is none).
    std::deque<Entry>::iterator waitFor(std::unique_lock<std::mutex>& lock, const std::string& path);
    int64_t heldLocked() const;

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::vector<std::string> m_files;
    size_t m_current = 0; // index of the photo being loaded
    bool m_started = false;
    struct Hint {
        unsigned width = 0, height = 0;
    };
    Hint m_hints[2]; // the last requests for landscape [0] and portrait [1] photos
    std::string m_conversionKey;
    Converter m_convert;
    int64_t m_budget = int64_t(2) << 30;
    int64_t m_reserved = 0;      // room granted to the jobs in flight
    std::deque<Entry> m_entries; // photos after the current one, in list order
    // One worker per photo ahead, so that all decode at once; declared last: stopped and joined
    // before the rest goes.
    std::vector<std::jthread> m_workers;
};

} // namespace qv::imaging
