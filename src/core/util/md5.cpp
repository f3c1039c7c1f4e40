/*
 * Computes the MD5 digest of a buffer held whole in memory. Md5 splits the input into 64-byte
 * blocks. Palavras turns each block into sixteen little-endian words, and Blocos folds them into a
 * four-word state that starts from kInicio. The tail gets the 0x80 mark and the 64-bit bit length,
 * in one final block or in two, and Bytes writes the final state out little-endian. Blocos is a
 * template over K independent messages, but Md5 only calls it with K = 1.
 */
#include "util/md5.h"

#include <cstring>

namespace brenvo {

namespace {

// MD5's additive constant for each of the 64 steps, indexed by the step number i in Blocos.
constexpr std::uint32_t kK[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// MD5's left-rotation amount for each step: four amounts per round, repeated four times in each of
// the four rounds.
constexpr int kGiro[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// The standard MD5 starting state (A, B, C, D) that every digest begins from.
constexpr std::uint32_t kInicio[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// Rotate left by n bits. The callers only pass amounts from kGiro, 4 to 23, so neither shift
// reaches 32, which would be undefined.
inline std::uint32_t Gira(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Reads a little-endian 32-bit word byte by byte, so p needs no alignment.
inline std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// One 64-byte block of each of K messages into their states. The loops unroll completely, so each
// step's function, word and shift are constants, and the K chains run side by side.
template <int K> inline void Blocos(std::uint32_t (&h)[K][4], const std::uint32_t (&m)[K][16]) {
    // Working copies of each message's state, so that h is only touched again when the block's
    // result is added at the end.
    std::uint32_t a[K], b[K], c[K], d[K];
    for (int k = 0; k < K; ++k) {
        a[k] = h[k][0];
        b[k] = h[k][1];
        c[k] = h[k][2];
        d[k] = h[k][3];
    }
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i) {
        // The message word that step i reads. It is i itself in round one, then (5i+1), (3i+5) and
        // 7i modulo 16; for example, i = 17 gives 6, i = 33 gives 8 and i = 50 gives 14.
        const int g = i < 16 ? i : i < 32 ? (5 * i + 1) & 15 : i < 48 ? (3 * i + 5) & 15 : (7 * i) & 15;
#pragma GCC unroll 4
        for (int k = 0; k < K; ++k) {
            // The four round functions of MD5, with the first two in forms that need one operation
            // fewer than the textbook (b&c)|(~b&d) and (b&d)|(c&~d).
            const std::uint32_t f = i < 16   ? d[k] ^ (b[k] & (c[k] ^ d[k]))
                                    : i < 32 ? c[k] ^ (d[k] & (b[k] ^ c[k]))
                                    : i < 48 ? b[k] ^ c[k] ^ d[k]
                                             : c[k] ^ (b[k] | ~d[k]);
            // The register rotation: the old d becomes the new a, c and b shift down, and only b
            // takes the new value.
            const std::uint32_t t = d[k];
            d[k] = c[k];
            c[k] = b[k];
            b[k] = b[k] + Gira(a[k] + f + kK[i] + m[k][g], kGiro[i]);
            a[k] = t;
        }
    }
    // The block's result is added to the state word by word, modulo 2^32.
    for (int k = 0; k < K; ++k) {
        h[k][0] += a[k];
        h[k][1] += b[k];
        h[k][2] += c[k];
        h[k][3] += d[k];
    }
}

// Sixteen little-endian words of the 64 bytes at p.
void Palavras(const unsigned char* p, std::uint32_t (&m)[16]) {
    for (int i = 0; i < 16; ++i)
        m[i] = Le32(p + 4 * i);
}

// The last block of a message of n bytes whose tail (n % 64 < 56 bytes) starts at p.
void UltimoBloco(const unsigned char* p, std::size_t resto, std::size_t n, std::uint32_t (&m)[16]) {
    // Zero-filled, so the bytes between the 0x80 mark and the length field are already the
    // padding.
    unsigned char fim[64] = {};
    // Skipped when there is no tail, so an empty message's pointer is never handed to memcpy.
    if (resto) std::memcpy(fim, p, resto);
    fim[resto] = 0x80;
    // The length in bits, written little-endian in the last 8 bytes; for example, n = 3 puts 24 at
    // byte 56.
    const std::uint64_t bits = static_cast<std::uint64_t>(n) * 8;
    for (int i = 0; i < 8; ++i)
        fim[56 + i] = static_cast<unsigned char>(bits >> (8 * i));
    Palavras(fim, m);
}

// Digest bytes are h[0] to h[3], each written low byte first.
DigestoMd5 Bytes(const std::uint32_t (&h)[4]) {
    DigestoMd5 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (8 * j));
    return r;
}

constexpr std::size_t kCurto = 55; // the longest message that fits one block with its padding

} // namespace

// For example, n = 60 has no full block and a tail of 60: the mark goes at byte 60 of one block,
// and the length 480 goes into a second, otherwise empty block.
DigestoMd5 Md5(const void* dados, std::size_t n) {
    std::uint32_t h[1][4] = {{kInicio[0], kInicio[1], kInicio[2], kInicio[3]}};
    std::uint32_t m[1][16];
    const auto* p = static_cast<const unsigned char*>(dados);
    std::size_t resto = n;
    // Every whole 64-byte block of input is processed straight from the caller's buffer.
    for (; resto >= 64; resto -= 64, p += 64) {
        Palavras(p, m[0]);
        Blocos<1>(h, m);
    }
    if (resto <= kCurto) {
        UltimoBloco(p, resto, n, m[0]);
    } else {
        // The 0x80 mark fits in this block, the length only in one more.
        unsigned char fim[64] = {};
        std::memcpy(fim, p, resto);
        fim[resto] = 0x80;
        Palavras(fim, m[0]);
        Blocos<1>(h, m);
        // The second block is all zeros apart from the length, so the first block's data must not
        // linger in it.
        std::memset(fim, 0, sizeof fim);
        for (int i = 0; i < 8; ++i)
            fim[56 + i] = static_cast<unsigned char>((static_cast<std::uint64_t>(n) * 8) >> (8 * i));
        Palavras(fim, m[0]);
    }
    // The last block, whichever branch prepared it.
    Blocos<1>(h, m);
    return Bytes(h[0]);
}

} // namespace brenvo
