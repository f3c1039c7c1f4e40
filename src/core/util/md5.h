#pragma once
// MD5 of byte strings held whole in memory: the digest QCryptographicHash gives, without its
// per-call set-up and bookkeeping, for loops that digest every line of a large file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brenvo {

using DigestoMd5 = std::array<std::uint8_t, 16>;

DigestoMd5 Md5(const void* dados, std::size_t n);

// The digests of n texts into saida[0..n). Texts of up to 55 bytes (one MD5 block) are digested four
// at a time, their steps interleaved: a single digest is a chain of dependent steps that leaves most
// of the processor idle.
void Md5Varios(const std::string_view* textos, std::size_t n, DigestoMd5* saida);

} // namespace brenvo
