// Our own temporary files: what stands at a temporary path before a write stages there,
// and the leftovers that a killed run leaves under the names our writers pick.
#pragma once

#include <string>
#include <string_view>

namespace eng {

// Makes `path` free for a fresh temporary file: a file, link, FIFO or socket there is
// removed, an empty folder removed, a folder with something in it renamed aside (to
// "<path>.aside-N", never over anything, its contents kept) so nothing of a person's is
// lost. Logs what it did under `who`. True when nothing stands at the path any more.
bool clearTemporaryPath(const std::string& path, const char* who);

// Whether a file name is one our writers stage under: "<name>.png.XXXXXX.part" (downloads,
// six letters or digits), "<name>.png.part" (captures), "settings.json.tmp" (settings).
bool isOurTemporaryName(std::string_view name);

// Removes, from `folder` alone (not below it), every entry whose name isOurTemporaryName:
// what a run killed between create and rename left behind. Anything else is never
// touched. Returns how many were removed; each one is logged.
int removeLeftoverTemporaries(const std::string& folder);

// Whether `name` is "<prefix>XXXXXX<suffix>" with six letters or digits in the middle,
// as mkstemps makes them.
bool matchesStagingPattern(std::string_view name, std::string_view prefix, std::string_view suffix);

// removeLeftoverTemporaries for names of another writer's own pattern.
int removeLeftoverTemporaries(const std::string& folder, bool (*isOurs)(std::string_view name));

}  // namespace eng
