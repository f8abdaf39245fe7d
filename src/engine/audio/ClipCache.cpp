#include "engine/audio/ClipCache.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/audio/AudioClip.h"

namespace eng {

namespace {

constexpr std::array<char, 4> kMagic{'T', 'S', 'K', 'C'};

// Written as the machine holds it: a cache file never leaves the machine that made it, and one
// of another byte order fails the format check and is made again.
struct Header {
    std::array<char, 4> magic = kMagic;
    std::uint32_t version = ClipCache::kFormatVersion;
    std::uint32_t sampleRate = AudioClip::kSampleRate;
    std::uint32_t channels = AudioClip::kChannels;
    std::uint32_t frames = 0;
    std::uint32_t made = 0; // frames kept when only the start is (0: the whole clip)
    std::uint64_t key = 0;
    std::uint64_t checksum = 0;
};
static_assert(sizeof(Header) == 40);

std::uint64_t Checksum(const std::int16_t* samples, size_t count) {
    // FNV-1a a sample at a time: quick enough for the longest piece of music (a few ms).
    std::uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < count; ++i) {
        h ^= static_cast<std::uint16_t>(samples[i]);
        h *= 1099511628211ull;
    }
    return h;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Clip names are ours, but a file name must never leave the folder.
std::string SafeName(std::string_view name) {
    std::string out;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        out += plain ? c : '_';
    }
    return out.empty() ? std::string("clip") : out;
}

} // namespace

ClipCache::ClipCache(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string ClipCache::PathOf(std::string_view name, std::uint64_t key) const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return folder_ + SafeName(name) + "-" + hex + ".pcm";
}

namespace {

// Reads the samples of a file for a clip `frames` long under `key` into `into` (given room for the
// whole clip, or sized here): all of them, or with `part` also just its start. The frames read, or -1.
int Read(const std::string& path, std::uint64_t key, int frames, bool part, std::vector<std::int16_t>* grow,
         std::int16_t* into) {
    if (frames < 0) return -1;
    const File f(std::fopen(path.c_str(), "rb"));
    if (!f) return -1;
    Header h;
    if (std::fread(&h, sizeof h, 1, f.get()) != 1) return -1;
    const Header want;
    if (h.magic != kMagic || h.version != want.version || h.sampleRate != want.sampleRate ||
        h.channels != want.channels || h.frames != static_cast<std::uint32_t>(frames) || h.key != key)
        return -1;
    if (h.made != 0 && (!part || h.made >= h.frames)) return -1;
    const std::uint32_t kept = h.made != 0 ? h.made : h.frames;
    const size_t count = static_cast<size_t>(kept) * AudioClip::kChannels;
    if (grow) {
        grow->resize(count);
        into = grow->data();
    }
    if (std::fread(into, sizeof(std::int16_t), count, f.get()) != count) return -1;
    // Anything after the samples means the file is not one we wrote.
    if (std::fgetc(f.get()) != EOF) return -1;
    if (Checksum(into, count) != h.checksum) return -1;
    return static_cast<int>(kept);
}

} // namespace

std::optional<std::vector<std::int16_t>> ClipCache::Load(std::string_view name, std::uint64_t key, int frames) const {
    std::vector<std::int16_t> samples;
    if (Read(PathOf(name, key), key, frames, false, &samples, nullptr) < 0) return std::nullopt;
    return samples;
}

int ClipCache::LoadStart(std::string_view name, std::uint64_t key, int frames, std::int16_t* into) const {
    if (!into) return 0;
    return std::max(0, Read(PathOf(name, key), key, frames, true, nullptr, into));
}

bool ClipCache::Store(std::string_view name, std::uint64_t key, const std::vector<std::int16_t>& samples) const {
    if (samples.size() % AudioClip::kChannels != 0) return false;
    const auto frames = static_cast<int>(samples.size() / AudioClip::kChannels);
    return StoreStart(name, key, frames, samples.data(), frames);
}

bool ClipCache::StoreStart(std::string_view name, std::uint64_t key, int frames, const std::int16_t* samples,
                           int made) const {
    if (folder_.empty() || frames < 0 || made < 0 || (made == 0 && frames != 0) || made > frames ||
        (!samples && made > 0))
        return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::string path = PathOf(name, key);
    // Unique per process and per call, so two writers never share a half-written file.
    static std::atomic<unsigned> serial{0};
    const std::string temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    const size_t count = static_cast<size_t>(made) * AudioClip::kChannels;
    Header h;
    h.frames = static_cast<std::uint32_t>(frames);
    h.made = made == frames ? 0 : static_cast<std::uint32_t>(made);
    h.key = key;
    h.checksum = Checksum(samples, count);
    bool ok = false;
    if (File f(std::fopen(temp.c_str(), "wb")); f) {
        ok = std::fwrite(&h, sizeof h, 1, f.get()) == 1 &&
             (count == 0 || std::fwrite(samples, sizeof(std::int16_t), count, f.get()) == count);
        ok = std::fclose(f.release()) == 0 && ok;
    }
    if (ok) {
        std::filesystem::rename(temp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    // Files of the same clip made by an older recipe will never be asked for again.
    const std::string prefix = SafeName(name) + "-";
    const std::string keep = std::filesystem::path(path).filename().string();
    std::filesystem::directory_iterator it(folder_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        std::error_code ignored;
        if (file != keep && file.size() == keep.size() && file.starts_with(prefix) && file.ends_with(".pcm"))
            std::filesystem::remove(it->path(), ignored);
    }
    return true;
}

} // namespace eng
