// ReadAhead: the workers that read (and decode) the next photos of a run while the script works.
#include "imaging/readahead.h"

#include "files/regularfile.h"

#include <algorithm>

namespace qv::imaging {

namespace {

constexpr size_t kAhead = 3;

// The whole file, or nothing when it cannot be read (the engine's own read then reports why); read
// with the engine's own regular-file reader, so the size bound is judged on the file actually opened.
std::optional<std::vector<uint8_t>> readWhole(const std::string& path, int64_t maxBytes) {
    try {
        files::RegularFile file(path);
        if (file.size() > maxBytes) return std::nullopt;
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(file.size()));
        file.readRest(bytes);
        return bytes;
    } catch (const files::FileReadError&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace

int64_t ReadAhead::Entry::held() const {
    return int64_t(bytes.size()) + (decoded ? int64_t(decoded->pixels.size()) : 0) +
           (converted ? int64_t(converted->file.size()) : 0);
}

ReadAhead::ReadAhead() = default;

ReadAhead::~ReadAhead() {
    for (auto& worker : m_workers)
        worker.request_stop();
    m_wake.notify_all();
}

void ReadAhead::setFiles(std::vector<std::string> paths) {
    {
        std::lock_guard lock(m_mutex);
        m_files = std::move(paths);
        m_current = 0;
        m_started = false;
        // An entry under way stays until the worker finishes it; the others go.
        std::erase_if(m_entries, [](const Entry& e) { return !e.busy || e.done; });
    }
    // The threads start with the first run that lists photos.
    if (m_workers.empty() && !m_files.empty())
        for (size_t i = 0; i < kAhead; ++i)
            m_workers.emplace_back([this](std::stop_token stop) { work(stop); });
    m_wake.notify_all();
}

void ReadAhead::setMemoryBudget(int64_t bytes) {
    std::lock_guard lock(m_mutex);
    m_budget = bytes;
}

void ReadAhead::noteRequest(unsigned hintWidth, unsigned hintHeight) {
    {
        std::lock_guard lock(m_mutex);
        Hint& h = m_hints[hintWidth < hintHeight];
        if (hintWidth == h.width && hintHeight == h.height) return;
        h = {hintWidth, hintHeight};
        // Photos read before the first request (or at another) are read and decoded again.
        for (Entry& e : m_entries)
            if (e.done && !e.decoded) e.busy = e.done = false;
    }
    m_wake.notify_all();
}

void ReadAhead::loading(const std::string& path) {
    {
        std::lock_guard lock(m_mutex);
        const auto from = m_files.begin() + long(m_started ? m_current : 0);
        auto it = std::find(from, m_files.end(), path);
        if (it == m_files.end()) it = std::find(m_files.begin(), m_files.end(), path);
        if (it == m_files.end()) return;
        m_current = size_t(it - m_files.begin());
        m_started = true;
        // Photos passed by are of no more use (a photo loaded twice is simply read again).
        std::erase_if(m_entries, [&](const Entry& e) {
            if (e.busy && !e.done) return false;
            const auto pos = std::find(m_files.begin() + long(m_current), m_files.end(), e.path);
            return pos == m_files.end() || size_t(pos - m_files.begin()) > m_current + kAhead;
        });
        // The next photos are queued at once, so that a later take finds them and waits for them.
        for (size_t i = m_current + 1; i < m_files.size() && i <= m_current + kAhead; ++i)
            if (std::none_of(m_entries.begin(), m_entries.end(),
                             [&](const Entry& e) { return e.path == m_files[i]; })) {
                m_entries.emplace_back();
                m_entries.back().path = m_files[i];
            }
    }
    m_wake.notify_all();
}

int64_t ReadAhead::heldLocked() const {
    int64_t sum = 0;
    for (const Entry& e : m_entries)
        sum += e.held();
    return sum;
}

std::deque<ReadAhead::Entry>::iterator ReadAhead::waitFor(std::unique_lock<std::mutex>& lock,
                                                          const std::string& path) {
    const auto find = [&] {
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry& e) { return e.path == path; });
    };
    auto it = find();
    if (it == m_entries.end()) return it;
    m_wake.wait(lock, [&] {
        it = find();
        return it == m_entries.end() || it->done;
    });
    return it;
}

std::optional<DecodedJpeg> ReadAhead::takeDecoded(const std::string& path, std::span<const uint8_t> bytes,
                                                  int eighths) {
    std::unique_lock lock(m_mutex);
    const auto it = waitFor(lock, path);
    if (it == m_entries.end()) return std::nullopt;
    std::optional<DecodedJpeg> out;
    if (it->decoded && it->eighths == eighths && std::ranges::equal(it->bytes, bytes))
        out = std::move(it->decoded);
    m_entries.erase(it);
    lock.unlock();
    m_wake.notify_all();
    return out;
}

void ReadAhead::noteConversion(std::string key, Converter convert) {
    std::lock_guard lock(m_mutex);
    if (key == m_conversionKey) return;
    m_conversionKey = std::move(key);
    m_convert = std::move(convert);
}

std::optional<ReadAhead::Converted>
ReadAhead::takeConverted(const std::string& path, std::span<const uint8_t> bytes, const std::string& key) {
    std::unique_lock lock(m_mutex);
    const auto it = waitFor(lock, path);
    if (it == m_entries.end() || !it->converted || it->convertedKey != key ||
        !std::ranges::equal(it->bytes, bytes))
        return std::nullopt;
    std::optional<Converted> out = std::move(it->converted);
    m_entries.erase(it);
    lock.unlock();
    m_wake.notify_all();
    return out;
}

void ReadAhead::work(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        // The first queued photo, read when the budget leaves room (else it is done with nothing).
        const auto queued = [&] {
            return std::find_if(m_entries.begin(), m_entries.end(),
                                [](const Entry& e) { return !e.busy && !e.done; });
        };
        if (!m_wake.wait(lock, stop, [&] { return queued() != m_entries.end(); })) continue;
        // Read-ahead holds at most a quarter of the budget: what finished entries hold plus the room
        // granted to the jobs still in flight. Each job gets at most its worker's share of it.
        const int64_t quarter = m_budget / 4;
        const int64_t room = std::min(quarter / int64_t(kAhead), quarter - heldLocked() - m_reserved);
        auto job = queued();
        job->busy = true;
        if (room <= 0) {
            job->done = true;
            m_wake.notify_all();
            continue;
        }
        const auto next = std::make_optional(job->path);
        const Hint hints[2] = {m_hints[0], m_hints[1]};
        const std::string conversionKey = m_conversionKey;
        const Converter convert = m_convert;
        m_reserved += room;
        lock.unlock();
        std::optional<std::vector<uint8_t>> bytes = readWhole(*next, room);
        std::optional<DecodedJpeg> decoded;
        int used = 0;
        if (bytes && (hints[0].width > 0 || hints[1].width > 0) && bytes->size() > 2 && (*bytes)[0] == 0xFF &&
            (*bytes)[1] == 0xD8) {
            const auto facts = readJpegFacts(*bytes);
            // The photo's upright shape picks the request; the other shape's is turned to it.
            const bool turned = facts && facts->orientation >= 5;
            const bool portrait = facts && ((facts->width < facts->height) != turned);
            Hint h = hints[portrait];
            if (h.width == 0) h = {hints[!portrait].height, hints[!portrait].width};
            const int eighths =
                facts ? jpegScaleEighths(unsigned(facts->width), unsigned(facts->height),
                                         turned ? h.height : h.width, turned ? h.width : h.height)
                      : 0;
            // The pixels must fit the room left too.
            const int64_t pixels =
                int64_t(facts ? facts->width : 0) * (facts ? facts->height : 0) * eighths * eighths / 64 * 3;
            if (facts && eighths > 0 && (eighths < 8 || h.width >= kWholePhoto) &&
                int64_t(bytes->size()) + pixels <= room) {
                decoded = decodeJpegAtEighths(*bytes, eighths);
                used = eighths;
            }
        }
        std::optional<Converted> converted;
        if (decoded && used == 8 && convert) {
            try {
                converted = convert(*bytes, *decoded);
            } catch (...) {
                // The engine's own conversion reports what went wrong.
            }
        }
        // The converted file counts against the same room; one that does not fit is not kept.
        if (converted && bytes &&
            int64_t(bytes->size() + decoded->pixels.size() + converted->file.size()) > room)
            converted.reset();
        lock.lock();
        m_reserved -= room;
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry& e) { return e.path == *next && e.busy && !e.done; });
        if (it != m_entries.end()) {
            if (bytes) it->bytes = std::move(*bytes);
            it->decoded = std::move(decoded);
            it->eighths = used;
            it->converted = std::move(converted);
            it->convertedKey = conversionKey;
            it->done = true;
        }
        lock.unlock();
        m_wake.notify_all();
        lock.lock();
    }
}

} // namespace qv::imaging
