// Runs of values 32 bytes at a time, by AVX2: this file alone is built for it, and the reader
// calls it only on a processor that has it.
#include <immintrin.h>

#include "listing/value_blocks.hpp"

namespace offsetdb::value_blocks {
namespace {

struct Avx2 {
  using Bytes = __m256i;
  static constexpr unsigned width = 32;
  static Bytes load(const char* at) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }
  static void store(unsigned char* at, Bytes bytes) noexcept {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
  }
  static Bytes splat(char c) noexcept { return _mm256_set1_epi8(c); }
  static Bytes equal(Bytes a, Bytes b) noexcept { return _mm256_cmpeq_epi8(a, b); }
  static Bytes greater(Bytes a, Bytes b) noexcept { return _mm256_cmpgt_epi8(a, b); }
  static Bytes add(Bytes a, Bytes b) noexcept { return _mm256_add_epi8(a, b); }
  static Bytes sub(Bytes a, Bytes b) noexcept { return _mm256_sub_epi8(a, b); }
  static Bytes min_unsigned(Bytes a, Bytes b) noexcept { return _mm256_min_epu8(a, b); }
  static Bytes bit_and(Bytes a, Bytes b) noexcept { return _mm256_and_si256(a, b); }
  static Bytes bit_or(Bytes a, Bytes b) noexcept { return _mm256_or_si256(a, b); }
  static Bytes bit_xor(Bytes a, Bytes b) noexcept { return _mm256_xor_si256(a, b); }
  static Bytes and_not(Bytes a, Bytes b) noexcept { return _mm256_andnot_si256(a, b); }
  static std::uint32_t mask(Bytes bytes) noexcept {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
  }
  // Each byte moved count places on, across the two halves, which AVX2 shifts apart.
  template <int count>
  static Bytes behind(Bytes bytes) noexcept {
    return _mm256_alignr_epi8(bytes, _mm256_permute2x128_si256(bytes, bytes, 0x08), 16 - count);
  }
};

}  // namespace

Run take_run_avx2(bool zero_prefix, const char* next, const char* end, unsigned char* out,
                  unsigned char position) noexcept {
  return zero_prefix ? take_run<true, Avx2>(next, end, out, position)
                     : take_run<false, Avx2>(next, end, out, position);
}

}  // namespace offsetdb::value_blocks
