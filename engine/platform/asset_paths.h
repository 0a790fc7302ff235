// Asset lookup: an asset root plus search paths appended in order. A relative
// path is tried in the root, then in each search path; a missing file is logged
// once per path and resolves to nothing. Where a relative path was found is kept
// until the root or the search paths change (the pack does not change while the
// game runs; each lookup cost a file-system probe per folder tried); misses and
// absolute paths are looked up every time.
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class AssetPaths {
  public:
    void setRoot(std::string root);
    const std::string& root() const { return root_; }
    // Relative to the root unless absolute.
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    void clearSearchPaths();

    // Full path of an existing file, or nothing (logged once per path).
    [[nodiscard]] std::optional<std::string> resolve(const std::string& path);
    // Same, without the log line: for probing.
    std::optional<std::string> find(const std::string& path) const;

  private:
    std::string root_ = ".";
    std::vector<std::string> searchPaths_;
    std::set<std::string> reportedMissing_;
    mutable std::mutex foundMutex_;
    mutable std::unordered_map<std::string, std::string> found_;
};

// The process's asset lookup.
AssetPaths& assetPaths();

}  // namespace eng
