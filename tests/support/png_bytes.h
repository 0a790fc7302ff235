// The first bytes of a PNG file (signature and header chunk) for a claimed size, for
// tests that serve or store pictures without decoding them.
#pragma once

#include <cstdint>
#include <string>

namespace test {

inline std::string pngHeaderBytes(uint32_t width, uint32_t height) {
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
    };
    std::string out("\x89PNG\r\n\x1a\n", 8);
    be32(out, 13);
    out += "IHDR";
    be32(out, width);
    be32(out, height);
    out += std::string("\x08\x06\x00\x00\x00", 5);
    be32(out, 0);  // the CRC is not looked at before decoding
    return out;
}

}  // namespace test
