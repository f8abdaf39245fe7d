#pragma once
// The files the game keeps (its store, the store's journals, everything in its data folder, the
// renderer's remembered answer), so that no file the game writes on a player's say-so replaces one
// of them, however its path is spelled: through links, relative, with "..", or a hard link.

#include <string>
#include <vector>

class KeptFiles {
public:
    // The game's files for the data folder dataFolder (empty: none).
    explicit KeptFiles(const std::string& dataFolder);

    // True, with the reason in why, when writing target would replace or write into one of them.
    [[nodiscard]] bool Covers(const std::string& target, std::string& why) const;

private:
    std::string folder_;             // the data folder, resolved; empty when there is none
    std::vector<std::string> files_; // each kept file, resolved as far as it exists
};
