// Clearing our temporary paths and the leftovers of killed runs.
#include "engine/platform/temporary_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/log.h"

namespace eng {
namespace {

// Names tried for a folder moved aside before giving up.
constexpr int kMostAsideNames = 100;

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

bool clearTemporaryPath(const std::string& path, const char* who) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISDIR(info.st_mode)) {
        // unlink removes a link itself, never what it points to.
        if (::unlink(path.c_str()) == 0) {
            log("%s: removed the stale temporary file \"%s\"", who, path.c_str());
            return true;
        }
        log("%s: cannot remove the stale temporary file \"%s\" (%s)", who, path.c_str(),
            std::strerror(errno));
        return false;
    }
    if (::rmdir(path.c_str()) == 0) {
        log("%s: removed an empty folder standing at the temporary path \"%s\"", who, path.c_str());
        return true;
    }
    // Something is inside: not ours to delete. Renamed onto a name nothing holds (rename
    // would replace an empty folder there, so each name is checked first).
    for (int n = 1; n <= kMostAsideNames; ++n) {
        const std::string aside = path + ".aside-" + std::to_string(n);
        struct stat taken {};
        if (::lstat(aside.c_str(), &taken) == 0 || errno != ENOENT) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) {
            log("%s: a folder stood at the temporary path \"%s\"; moved aside to \"%s\"", who,
                path.c_str(), aside.c_str());
            return true;
        }
        break;
    }
    log("%s: a folder stands at the temporary path \"%s\" and cannot be moved aside (%s)", who,
        path.c_str(), std::strerror(errno));
    return false;
}

bool matchesStagingPattern(std::string_view name, std::string_view prefix,
                           std::string_view suffix) {
    constexpr size_t kLetters = 6;
    if (name.size() != prefix.size() + kLetters + suffix.size()) return false;
    if (name.substr(0, prefix.size()) != prefix || !endsWith(name, suffix)) return false;
    for (char c : name.substr(prefix.size(), kLetters)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool isOurTemporaryName(std::string_view name) {
    if (name == "settings.json.tmp") return true;
    // "<name>.png.part": a capture's staging file.
    constexpr std::string_view kCapture = ".png.part";
    if (endsWith(name, kCapture) && name.size() > kCapture.size()) return true;
    // "<name>.png.XXXXXX.part": a download's.
    constexpr std::string_view kPart = ".part";
    constexpr size_t kLetters = 6;
    constexpr std::string_view kPng = ".png.";
    if (!endsWith(name, kPart) || name.size() < kPng.size() + kLetters + kPart.size() + 1)
        return false;
    const std::string_view stem = name.substr(0, name.size() - kPart.size() - kLetters);
    if (!endsWith(stem, kPng)) return false;
    return matchesStagingPattern(name, stem, kPart);
}

int removeLeftoverTemporaries(const std::string& folder, bool (*isOurs)(std::string_view name)) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return 0;  // no folder yet: nothing left over
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    int removed = 0;
    // Names first, removal after: entries are not removed under a running readdir.
    std::vector<std::string> ours;
    while (dirent* entry = ::readdir(dir.get())) {
        if (isOurs(entry->d_name)) ours.emplace_back(entry->d_name);
    }
    dir.reset();
    for (const auto& name : ours) {
        if (clearTemporaryPath(base + name, "start-up")) ++removed;
    }
    return removed;
}

int removeLeftoverTemporaries(const std::string& folder) {
    return removeLeftoverTemporaries(folder, &isOurTemporaryName);
}

}  // namespace eng
