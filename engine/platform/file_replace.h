// Writing a whole file so that its final name never holds a part of it: the bytes
// go to a temporary file beside it, every write and the close are checked, and only
// then is it renamed over the old one. A failure removes the temporary file and
// leaves whatever stood at the path before. Usable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

// The temporary name used for `path` (the same every time: one writer per path).
std::string replacingTemporaryPath(const std::string& path);

// False with `error` set to what failed and why ("write /a/b.part: No space left
// on device").
bool writeFileReplacing(const std::string& path, const uint8_t* bytes, size_t size,
                        std::string& error);

}  // namespace eng
