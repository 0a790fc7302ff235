// Asset lookup over the root and the search paths.
#include "engine/platform/asset_paths.h"

#include <filesystem>

#include "engine/platform/log.h"

namespace eng {
namespace fs = std::filesystem;

void AssetPaths::setRoot(std::string root) {
    root_ = std::move(root);
    reportedMissing_.clear();
    std::lock_guard<std::mutex> lock(foundMutex_);
    found_.clear();
}

void AssetPaths::addSearchPath(const std::string& path) {
    fs::path p(path);
    // A relative folder is joined to the root as it is now: root "data" and path "hd" store
    // "data/hd", which a later setRoot() does not move.
    searchPaths_.push_back(p.is_absolute() ? path : (fs::path(root_) / p).string());
    std::lock_guard<std::mutex> lock(foundMutex_);
    found_.clear();
}

void AssetPaths::clearSearchPaths() {
    searchPaths_.clear();
    std::lock_guard<std::mutex> lock(foundMutex_);
    found_.clear();
}

std::optional<std::string> AssetPaths::find(const std::string& path) const {
    if (path.empty()) return std::nullopt;
    // Passing ec makes a probe that fails, say in an unreadable folder, count as not found instead
    // of throwing.
    std::error_code ec;
    fs::path p(path);
    if (p.is_absolute()) {
        if (fs::is_regular_file(p, ec)) return path;
        return std::nullopt;
    }
    {
        // The lock ends with this block, because remember() takes the same non-recursive mutex;
        // the disk probes run without it.
        std::lock_guard<std::mutex> lock(foundMutex_);
        auto it = found_.find(path);
        if (it != found_.end()) return it->second;
    }
    auto remember = [&](const fs::path& full) {
        std::string s = full.string();
        std::lock_guard<std::mutex> lock(foundMutex_);
        // If another thread stored this path meanwhile, emplace keeps that entry and this call
        // returns its own result.
        found_.emplace(path, s);
        return s;
    };
    fs::path inRoot = fs::path(root_) / p;
    if (fs::is_regular_file(inRoot, ec)) return remember(inRoot);
    for (const auto& dir : searchPaths_) {
        fs::path candidate = fs::path(dir) / p;
        if (fs::is_regular_file(candidate, ec)) return remember(candidate);
    }
    return std::nullopt;
}

std::optional<std::string> AssetPaths::resolve(const std::string& path) {
    auto found = find(path);
    // insert().second is true only on a path's first miss, so repeats stay silent until setRoot()
    // empties the set.
    if (!found && reportedMissing_.insert(path).second) {
        log("asset missing: \"%s\"", path.c_str());
    }
    return found;
}

AssetPaths& assetPaths() {
    static AssetPaths paths;
    return paths;
}

}  // namespace eng
