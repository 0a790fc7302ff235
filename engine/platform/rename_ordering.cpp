// Telling the file systems that write a renamed file's data before the rename.
#include "engine/platform/rename_ordering.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace eng {
namespace {

bool hasOption(std::string_view options, std::string_view option) {
    size_t at = 0;
    while (at <= options.size()) {
        size_t comma = options.find(',', at);
        if (comma == std::string_view::npos) comma = options.size();
        if (options.substr(at, comma - at) == option) return true;
        at = comma + 1;
    }
    return false;
}

}  // namespace

bool renameOrdersData(std::string_view fsType, std::string_view superOptions) {
    if (fsType == "tmpfs" || fsType == "ramfs") return true;
    if (fsType == "ext4" || fsType == "ext3") {
        // Writeback mode commits metadata without the data; noauto_da_alloc turns off the
        // allocation that makes a replacing rename wait for its file's data.
        return !hasOption(superOptions, "data=writeback") &&
               !hasOption(superOptions, "noauto_da_alloc");
    }
    return false;
}

bool renameOrdersDataAt(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return false;
    const std::string device =
        std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue":
    // the device is the third field; after the lone "-" come type, source, options.
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, dev;
        if (!(fields >> id >> parent >> dev) || dev != device) continue;
        std::string word;
        while (fields >> word && word != "-") {
        }
        std::string type, source, options;
        if (!(fields >> type >> source)) return false;
        fields >> options;
        return renameOrdersData(type, options);
    }
    return false;
}

}  // namespace eng
