#include "engine/audio/ClipCache.h"

#include <unistd.h>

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
    std::uint32_t reserved = 0;
    std::uint64_t key = 0;
    std::uint64_t checksum = 0;
};
static_assert(sizeof(Header) == 40);

std::uint64_t Checksum(const std::vector<std::int16_t>& samples) {
    // FNV-1a a sample at a time: quick enough for the longest piece of music (a few ms).
    std::uint64_t h = 14695981039346656037ull;
    for (std::int16_t s : samples) {
        h ^= static_cast<std::uint16_t>(s);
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

std::optional<std::vector<std::int16_t>> ClipCache::Load(std::string_view name, std::uint64_t key, int frames) const {
    if (frames < 0) return std::nullopt;
    const File f(std::fopen(PathOf(name, key).c_str(), "rb"));
    if (!f) return std::nullopt;
    Header h;
    if (std::fread(&h, sizeof h, 1, f.get()) != 1) return std::nullopt;
    const Header want;
    if (h.magic != kMagic || h.version != want.version || h.sampleRate != want.sampleRate ||
        h.channels != want.channels || h.frames != static_cast<std::uint32_t>(frames) || h.key != key)
        return std::nullopt;
    std::vector<std::int16_t> samples(static_cast<size_t>(frames) * AudioClip::kChannels);
    if (std::fread(samples.data(), sizeof(std::int16_t), samples.size(), f.get()) != samples.size())
        return std::nullopt;
    // Anything after the samples means the file is not one we wrote.
    if (std::fgetc(f.get()) != EOF) return std::nullopt;
    if (Checksum(samples) != h.checksum) return std::nullopt;
    return samples;
}

bool ClipCache::Store(std::string_view name, std::uint64_t key, const std::vector<std::int16_t>& samples) const {
    if (folder_.empty() || samples.size() % AudioClip::kChannels != 0) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::string path = PathOf(name, key);
    // Unique per process and per call, so two writers never share a half-written file.
    static std::atomic<unsigned> serial{0};
    const std::string temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    Header h;
    h.frames = static_cast<std::uint32_t>(samples.size() / AudioClip::kChannels);
    h.key = key;
    h.checksum = Checksum(samples);
    bool ok = false;
    if (File f(std::fopen(temp.c_str(), "wb")); f) {
        ok = std::fwrite(&h, sizeof h, 1, f.get()) == 1 &&
             std::fwrite(samples.data(), sizeof(std::int16_t), samples.size(), f.get()) == samples.size();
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
