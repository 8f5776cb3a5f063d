// The vector paths' choice and their 16-byte kind: SSE2, which every x86-64 has, and whether the
// processor has AVX2, whose kind value_blocks_avx2.cpp is built for.
#include "listing/value_blocks.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if OFFSETDB_AVX2
#include <cpuid.h>
#endif

namespace offsetdb::value_blocks {

#if defined(__SSE2__)
namespace {

// x86-64, where SSE2 is always there: 16 bytes at a time.
struct Sse2 {
  using Bytes = __m128i;
  static constexpr unsigned width = 16;
  static Bytes load(const char* at) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  }
  static void store(unsigned char* at, Bytes bytes) noexcept {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
  }
  static Bytes splat(char c) noexcept { return _mm_set1_epi8(c); }
  static Bytes equal(Bytes a, Bytes b) noexcept { return _mm_cmpeq_epi8(a, b); }
  static Bytes greater(Bytes a, Bytes b) noexcept { return _mm_cmpgt_epi8(a, b); }
  static Bytes add(Bytes a, Bytes b) noexcept { return _mm_add_epi8(a, b); }
  static Bytes sub(Bytes a, Bytes b) noexcept { return _mm_sub_epi8(a, b); }
  static Bytes min_unsigned(Bytes a, Bytes b) noexcept { return _mm_min_epu8(a, b); }
  static Bytes bit_and(Bytes a, Bytes b) noexcept { return _mm_and_si128(a, b); }
  static Bytes bit_or(Bytes a, Bytes b) noexcept { return _mm_or_si128(a, b); }
  static Bytes bit_xor(Bytes a, Bytes b) noexcept { return _mm_xor_si128(a, b); }
  static Bytes and_not(Bytes a, Bytes b) noexcept { return _mm_andnot_si128(a, b); }
  static std::uint32_t mask(Bytes bytes) noexcept {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
  }
  template <int count>
  static Bytes behind(Bytes bytes) noexcept {  // each byte moved count places on
    return _mm_slli_si128(bytes, count);
  }
};

}  // namespace

Run take_run_sse2(bool zero_prefix, const char* next, const char* end, unsigned char* out,
                  unsigned char position) noexcept {
  return zero_prefix ? take_run<true, Sse2>(next, end, out, position)
                     : take_run<false, Sse2>(next, end, out, position);
}
#endif

#if OFFSETDB_AVX2
namespace {

bool processor_has_avx2() noexcept {
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) {
    return false;
  }
  unsigned low = 0;
  unsigned high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 0x6U) != 0x6U) {
    return false;  // the system does not keep the vector registers' upper halves
  }
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX2) != 0;
}

// Asked once: cpuid stops the processor's pipeline, and every reader would ask twice. A plain
// variable rather than a local static, whose guard would need libstdc++.
int avx2_found = -1;

}  // namespace

bool avx2_available() noexcept {
  if (avx2_found < 0) {
    avx2_found = processor_has_avx2() ? 1 : 0;
  }
  return avx2_found == 1;
}
#endif

}  // namespace offsetdb::value_blocks
