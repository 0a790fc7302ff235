// Shared set-up of the fuzz targets: quiet logs, the built placeholder pack as asset
// root, and a scratch file per process for loaders that read from a path.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/asset_paths.h"
#include "engine/platform/log.h"

namespace fuzz {

inline void quietEngine() {
    eng::setLogToStderr(false);
    eng::assetPaths().setRoot(VOYAGE_ASSET_DIR);
}

// Writes the input to this process's scratch file (made once, removed at exit) and
// returns its path.
inline const std::string& scratchFile(const uint8_t* data, size_t size, const char* suffix) {
    static std::string path = [suffix] {
        std::string pattern = std::string("/tmp/voyage-fuzz-XXXXXX") + suffix;
        int fd = mkstemps(pattern.data(), static_cast<int>(std::string(suffix).size()));
        if (fd < 0) std::abort();
        close(fd);
        static std::string removeAtExit;
        removeAtExit = pattern;
        std::atexit([] { unlink(removeAtExit.c_str()); });
        return pattern;
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
