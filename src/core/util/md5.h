#pragma once
// MD5 of byte strings held whole in memory: the digest QCryptographicHash gives, without its
// per-call set-up and bookkeeping, for loops that digest many short texts.

#include <array>
#include <cstddef>
#include <cstdint>

namespace brenvo {

using DigestoMd5 = std::array<std::uint8_t, 16>;

DigestoMd5 Md5(const void* dados, std::size_t n);

} // namespace brenvo
