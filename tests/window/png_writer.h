// Writes an RGB picture as an uncompressed PNG: enough for a screenshot of a
// failing test, and no library to install.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace png {

// The checksum that closes each PNG chunk.
inline std::uint32_t crc32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        // The bracket is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied only for a set bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xffu);
}

inline void appendChunk(std::vector<std::uint8_t>& out, const char* type,
                        const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the checksum also covers the four type letters.
    appendBigEndian(out, data.size());
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    appendBigEndian(out, crc32(typed));
}

// A zlib stream of stored (uncompressed) deflate blocks.
inline std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out = {0x78, 0x01};
    constexpr std::size_t maxBlock = 65535;
    std::size_t offset = 0;
    // Runs once even for empty input, as the stream needs a last block. 70000 bytes give blocks of
    // 65535 and 4465.
    do {
        const std::size_t length = std::min(maxBlock, raw.size() - offset);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        // Deflate wants the length low byte first, then its complement, unlike the big-endian
        // numbers elsewhere in the file.
        out.push_back(length & 0xffu);
        out.push_back(length >> 8);
        out.push_back(~length & 0xffu);
        out.push_back((~length >> 8) & 0xffu);
        const auto block = raw.begin() + static_cast<std::ptrdiff_t>(offset);
        out.insert(out.end(), block, block + static_cast<std::ptrdiff_t>(length));
        offset += length;
    } while (offset < raw.size());
    // Adler-32 of the uncompressed bytes, which ends a zlib stream. Reducing at every byte keeps
    // both sums far from overflow.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    appendBigEndian(out, (b << 16) | a);
    return out;
}

// rgb holds width * height pixels, three bytes each, row by row from the top.
inline bool write(const std::string& path, int width, int height,
                  const std::vector<std::uint8_t>& rgb) {
    // Each row takes one filter byte more than its pixels: a 2 x 2 picture makes 14 bytes. rgb
    // must hold every row, as its size is not checked.
    std::vector<std::uint8_t> raw;
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * 3;
    for (int row = 0; row < height; ++row) {
        raw.push_back(0);  // no filter
        const auto start = rgb.begin() + row * rowBytes;
        raw.insert(raw.end(), start, start + rowBytes);
    }
    std::vector<std::uint8_t> header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits a channel, RGB
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", zlibStored(raw));
    appendChunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // False if the file could not be opened.
    return static_cast<bool>(out);
}

}  // namespace png
