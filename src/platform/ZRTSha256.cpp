/*
 * Computes the SHA-256 digest of one buffer in a single call. digest feeds each full 64-byte block
 * to processBlock, pads the rest into one or two final blocks and writes the eight state words out
 * big-endian. hexDigest spells those 32 bytes as 64 lower-case hex characters. No state is kept
 * between calls.
 */
#include "platform/ZRTSha256.h"

#include <cstring>

namespace
{
// One constant per round, indexed by the round number in processBlock's 64-round loop.
constexpr std::uint32_t roundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2
};

// Every call here passes n from 2 to 25, so neither shift reaches 32.
constexpr std::uint32_t rotateRight (std::uint32_t x, int n) noexcept { return (x >> n) | (x << (32 - n)); }

// Reads exactly 64 bytes from block and adds the compressed result into state, so blocks must be
// fed in order.
void processBlock (std::uint32_t state[8], const std::uint8_t* block) noexcept
{
    std::uint32_t w[64];

    // The first 16 schedule words are the block read as big-endian 32-bit words; the remaining 48
    // are mixed from earlier words.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t (block[i * 4]) << 24) | (std::uint32_t (block[i * 4 + 1]) << 16)
             | (std::uint32_t (block[i * 4 + 2]) << 8) | std::uint32_t (block[i * 4 + 3]);

    for (int i = 16; i < 64; ++i)
    {
        const auto s0 = rotateRight (w[i - 15], 7) ^ rotateRight (w[i - 15], 18) ^ (w[i - 15] >> 3);
        const auto s1 = rotateRight (w[i - 2], 17) ^ rotateRight (w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    auto a = state[0], b = state[1], c = state[2], d = state[3];
    auto e = state[4], f = state[5], g = state[6], h = state[7];

    for (int i = 0; i < 64; ++i)
    {
        const auto s1 = rotateRight (e, 6) ^ rotateRight (e, 11) ^ rotateRight (e, 25);
        const auto choice = (e & f) ^ (~e & g);
        const auto t1 = h + s1 + choice + roundConstants[i] + w[i];
        const auto s0 = rotateRight (a, 2) ^ rotateRight (a, 13) ^ rotateRight (a, 22);
        const auto majority = (a & b) ^ (a & c) ^ (b & c);
        const auto t2 = s0 + majority;

        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }

    // Adding the round results into the incoming state chains each block onto the ones before it.
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    state[4] += e; state[5] += f; state[6] += g; state[7] += h;
}
} // namespace

std::array<std::uint8_t, 32> ZRTSha256::digest (const void* data, std::size_t size)
{
    std::uint32_t state[8] = { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };

    const auto* bytes = static_cast<const std::uint8_t*> (data);
    std::size_t remaining = size;

    while (remaining >= 64)
    {
        processBlock (state, bytes);
        bytes += 64;
        remaining -= 64;
    }

    // Padding: a one bit, zeros, then the message length in bits (big-endian).
    std::uint8_t tail[128] = {};
    if (remaining > 0)
        std::memcpy (tail, bytes, remaining);
    tail[remaining] = 0x80;

    // The 0x80 byte and the 8-byte length must fit after the data. With 55 bytes left, 55 + 1 + 8
    // = 64 fits one block; with 56 bytes it takes 128, which is two blocks. An empty input gives
    // one block holding 0x80 and a zero length.
    const std::size_t tailLength = remaining + 1 + 8 <= 64 ? 64 : 128;
    const std::uint64_t bitLength = static_cast<std::uint64_t> (size) * 8;

    // Byte i of the bit count goes i places from the end, so the lowest byte is last.
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 1 - static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (bitLength >> (8 * i));

    processBlock (state, tail);

    if (tailLength == 128)
        processBlock (state, tail + 64);

    std::array<std::uint8_t, 32> result {};

    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            result[static_cast<std::size_t> (i * 4 + j)] = static_cast<std::uint8_t> (state[i] >> (24 - 8 * j));

    return result;
}

std::string ZRTSha256::hexDigest (const void* data, std::size_t size)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    const auto bytes = digest (data, size);
    std::string text;
    text.reserve (64);

    for (auto byte : bytes)
    {
        // The high nibble comes first, so byte 0x0a becomes "0a".
        text.push_back (hexDigits[byte >> 4]);
        text.push_back (hexDigits[byte & 0x0f]);
    }

    return text;
}
