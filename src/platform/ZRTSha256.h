#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

/** SHA-256 digests (FIPS 180-4), for identifiers that must not reveal their source. */
class ZRTSha256
{
public:
    static std::array<std::uint8_t, 32> digest (const void* data, std::size_t size);
    /** The digest as 64 lower-case hexadecimal digits. */
    static std::string hexDigest (const void* data, std::size_t size);
    static std::string hexDigest (const std::string& text) { return hexDigest (text.data(), text.size()); }
};
