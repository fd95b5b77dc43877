// SPDX-License-Identifier: MIT
// Bytes as lowercase hex, the one codec of the tests and the probes: how
// buffers, frames and texts cross a probe's line and how the tests print
// them. An empty run of bytes is "-", so it stays one word of a line.
// Header-only and plain C++, so the Windows probes build it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::testing {

inline std::string hex(std::span<const std::uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    if (bytes.empty())
        return "-";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

inline std::string hex(std::string_view bytes)
{
    return hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
}

// The bytes of a hex word ("-" is none); nullopt for an odd length or a
// character that is no hex digit.
inline std::optional<std::vector<std::uint8_t>> unhexBytes(std::string_view text)
{
    if (text == "-")
        return std::vector<std::uint8_t>{};
    if (text.size() % 2 != 0)
        return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// The same as text (a probe's texts are UTF-8); empty for a malformed word.
inline std::string unhex(std::string_view text)
{
    const auto bytes = unhexBytes(text);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

} // namespace kestrix::testing
