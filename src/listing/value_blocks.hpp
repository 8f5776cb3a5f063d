// Runs of values a whole block at a time, in a processor's vector registers: one algorithm for
// every width, instantiated by listing_reader.cpp with SSE2 (16 bytes) and, built for AVX2, by
// value_blocks_avx2.cpp (32 bytes). Each file gives its own operations, in a namespace of its
// own, so that no instantiation is shared between files built for different processors.
#pragma once

#include <cstddef>
#include <cstdint>

namespace offsetdb::value_blocks {

/// The commas of a block, and those of them that end values that may be taken: the ones before
/// the first byte that no value may hold.
struct BlockCommas {
  std::uint32_t all;
  std::uint32_t taken;
};

/// Where a run of values stopped, and how many it took.
struct Run {
  const char* next;
  std::size_t taken;
};

/// Every comma's byte of the block gets the value that ends there, made from the digits behind
/// it, the sign before them and the code's position left out. V gives the vector operations.
template <bool zero_prefix, typename V>
BlockCommas take_block(const char* block, unsigned char* values) noexcept {
  using Bytes = typename V::Bytes;
  const Bytes bytes = V::load(block);
  const Bytes is_comma = V::equal(bytes, V::splat(','));
  const Bytes is_minus = V::equal(bytes, V::splat('-'));
  const Bytes above_zero = V::sub(bytes, V::splat('0'));
  const Bytes is_digit = V::equal(V::min_unsigned(above_zero, V::splat(9)), above_zero);
  const Bytes digit = V::bit_and(above_zero, is_digit);

  // Behind a comma: the units, the tens (nought when a sign or a comma is there), and the
  // hundreds where the tens are a digit.
  const Bytes one_digit = V::template behind<1>(is_digit);
  const Bytes tens_digit = V::template behind<2>(is_digit);
  const Bytes two_digits = V::bit_and(one_digit, tens_digit);
  const Bytes three_digits = V::bit_and(two_digits, V::template behind<3>(is_digit));
  const Bytes units = V::template behind<1>(digit);
  const Bytes tens = V::template behind<2>(digit);
  const Bytes hundreds = V::bit_and(V::template behind<3>(digit), tens_digit);
  const Bytes tens_2 = V::add(tens, tens);
  const Bytes tens_4 = V::add(tens_2, tens_2);
  const Bytes below_hundred = V::add(units, V::add(V::add(tens_4, tens_4), tens_2));  // exact
  const Bytes hundreds_4 = V::add(V::add(hundreds, hundreds), V::add(hundreds, hundreds));
  const Bytes hundreds_16 = V::add(V::add(hundreds_4, hundreds_4), V::add(hundreds_4, hundreds_4));
  const Bytes hundreds_32 = V::add(hundreds_16, hundreds_16);
  const Bytes magnitude =  // modulo 256: 100 is 64 + 32 + 4
      V::add(below_hundred,
             V::add(V::add(hundreds_32, hundreds_32), V::add(hundreds_32, hundreds_4)));

  // A "-" just before the digits makes the value negative: its two's complement.
  const Bytes negative =
      V::bit_or(V::bit_and(V::template behind<2>(is_minus), one_digit),
                V::bit_or(V::bit_and(V::template behind<3>(is_minus), two_digits),
                          V::bit_and(V::template behind<4>(is_minus), three_digits)));
  V::store(values, V::sub(V::bit_xor(magnitude, negative), negative));

  // Past 255, or past 128 behind a "-": the hundreds and the rest compared apart.
  const auto above = [](Bytes a, char limit) { return V::greater(a, V::splat(limit)); };
  const auto equal = [](Bytes a, char limit) { return V::equal(a, V::splat(limit)); };
  const Bytes past_255 =
      V::bit_or(above(hundreds, 2), V::bit_and(equal(hundreds, 2), above(below_hundred, 55)));
  const Bytes past_128 =
      V::bit_or(above(hundreds, 1), V::bit_and(equal(hundreds, 1), above(below_hundred, 28)));
  const std::uint32_t out_of_range =
      V::mask(V::bit_or(V::and_not(negative, past_255), V::bit_and(negative, past_128)));

  const std::uint32_t commas = V::mask(is_comma);
  const std::uint32_t minus = V::mask(is_minus);
  const std::uint32_t digits = V::mask(is_digit);
  // The block starts a value, and so does every byte after a comma.
  const std::uint32_t starts = commas << 1 | 1U;
  std::uint32_t wrong = ~(commas | minus | digits) | (minus & ~starts) |
                        (commas & (starts | minus << 1)) |  // a value with no digit
                        (digits & digits >> 1 & digits >> 2 & digits >> 3) |
                        (commas & out_of_range);
  if constexpr (zero_prefix) {
    const std::uint32_t zeros = V::mask(V::equal(bytes, V::splat('0')));
    wrong |= zeros & (starts | minus << 1) & digits >> 1;  // another radix, for the slow path
  }
  return {commas, commas & ((wrong & (0U - wrong)) - 1U)};
}

/// Takes the values that end in a comma from next on, a block at a time, into out, each raised
/// by position and its rank; stops before the first block whose values are not all taken.
/// Bytes past a narrower block's end are no value's: ~(commas | minus | digits) marks them.
template <bool zero_prefix, typename V>
Run take_run(const char* next, const char* end, unsigned char* out,
             unsigned char position) noexcept {
  std::size_t taken = 0;
  alignas(32) unsigned char values[32];
  // __builtin_ctz and __builtin_clz rather than <bit>'s templates, whose instantiations the
  // files built for different processors would share.
  while (end - next >= static_cast<std::ptrdiff_t>(V::width)) {
    const BlockCommas commas = take_block<zero_prefix, V>(next, values);
    std::uint32_t taking = commas.taken;
    while (taking != 0) {
      const auto comma = static_cast<unsigned>(__builtin_ctz(taking));
      taking &= taking - 1;
      out[taken] = static_cast<unsigned char>(values[comma] + position + taken);
      ++taken;
    }
    // The next block starts after the last comma whatever the values are, so that finding it
    // never waits for their checks; a block whose values are not all taken ends the run.
    if (commas.all != commas.taken || commas.all == 0) {
      if (commas.taken != 0) {
        next += 32 - __builtin_clz(commas.taken);
      }
      break;
    }
    next += 32 - __builtin_clz(commas.all);
  }
  return {next, taken};
}

/// The run by AVX2, where the build has it (value_blocks_avx2.cpp): call it only when
/// avx2_available() says the processor and the system have it.
Run take_run_avx2(bool zero_prefix, const char* next, const char* end, unsigned char* out,
                  unsigned char position) noexcept;

/// True when the processor has AVX2 and the system saves its registers.
bool avx2_available() noexcept;

/// A run taken 16 bytes at a time by SSE2, where the build has it.
Run take_run_sse2(bool zero_prefix, const char* next, const char* end, unsigned char* out,
                  unsigned char position) noexcept;

}  // namespace offsetdb::value_blocks
