#pragma once
// Rendered clips kept on disk between runs, so the game's sounds are synthesised once on a
// machine instead of at every start. A file is named after its clip and the fingerprint of the
// recipe that made it, and carries the sample format, the length and a checksum of the samples:
// a file that is short, damaged, of another format or of an older recipe is never played; the
// clip is made again and the file replaced. A file may also hold only the start of a clip whose
// render was cut short; only LoadStart reads those. Safe to use from worker threads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class ClipCache {
public:
    // Bumped whenever the layout of a cache file changes.
    static constexpr std::uint32_t kFormatVersion = 1;

    // A cache in that folder (created on the first store).
    explicit ClipCache(std::string folder);

    // The samples stored for clip `name` under `key`, when the file is whole and holds exactly
    // `frames` stereo frames of our format; nothing otherwise.
    [[nodiscard]] std::optional<std::vector<std::int16_t>> Load(std::string_view name, std::uint64_t key,
                                                                int frames) const;
    // Keeps the samples of clip `name` under `key` (written aside, then renamed into place, so a
    // reader never sees half a file) and removes the clip's files of other keys. False when the
    // folder cannot be written; the game then simply makes the clip again next time.
    bool Store(std::string_view name, std::uint64_t key, const std::vector<std::int16_t>& samples) const;
    // Reads the samples kept for clip `name` under `key` from its start into `into` (room for the
    // whole clip): the whole clip, or the part of it a render got to before the game quit.
    // Returns the frames read, 0 when nothing whole is kept (what `into` then holds is no sound).
    [[nodiscard]] int LoadStart(std::string_view name, std::uint64_t key, int frames, std::int16_t* into) const;
    // Keeps the first `made` frames of `samples`, a clip of `frames` frames (the whole clip when
    // made == frames), in the same file and the same way as Store.
    bool StoreStart(std::string_view name, std::uint64_t key, int frames, const std::int16_t* samples, int made) const;
    // The file that holds clip `name` under `key`.
    [[nodiscard]] std::string PathOf(std::string_view name, std::uint64_t key) const;
    [[nodiscard]] const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

} // namespace eng
