// The listing reader's front: what its grammars share, the fast path for runs of values among it.
#include "listing/listing_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "listing/reader_text.hpp"
#include "listing/value_blocks.hpp"
#include "targets/packed_text.hpp"

namespace offsetdb {

using namespace reader_text;

namespace {

// What each syntax's listings hold.
const ReaderForms& forms_of(Syntax syntax) noexcept {
  return reader_forms(syntax);
}

// What the assembler grammar reads, of a listing that may be an assembler's.
const ReaderForms& assembler_forms(std::optional<Syntax> syntax) noexcept {
  return syntax && forms_of(*syntax).grammar == Grammar::assembler ? forms_of(*syntax)
                                                                   : found_out_reader_forms();
}

// What the names of each syntax's units begin with before the label, from the rows, and last,
// those of every syntax: a label given to -n is found after them too. Packed, a few places for
// each.
constexpr std::size_t decoration_places = 4;

// The decorations of index, a syntax or syntax_count for all, each once in the rows' order.
struct Decorations {
  std::array<std::string_view, decoration_places> names{};
  std::size_t count = 0;
};

constexpr Decorations decorations_in(std::size_t index) noexcept {
  Decorations found;
  for (const CpuRow& cpu : cpu_rows) {
    for (const std::span<const Unit> units : units_of_both_kinds(cpu)) {
      for (const Unit& unit : units) {
        const bool counted =
            index == syntax_count || static_cast<std::size_t>(unit.syntax) == index;
        if (counted && !unit.decoration.empty() &&
            std::find(found.names.begin(), found.names.begin() + found.count, unit.decoration) ==
                found.names.begin() + found.count) {
          found.names.at(found.count++) = unit.decoration;
        }
      }
    }
  }
  return found;
}

constexpr auto decoration_texts =
    make_texts<(syntax_count + 1) * decoration_places>([](TextSink& sink, std::size_t i) {
      sink.put(decorations_in(i / decoration_places).names.at(i % decoration_places));
    });
constexpr auto decoration_counts = [] {
  std::array<std::uint8_t, syntax_count + 1> counts{};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    counts[i] = static_cast<std::uint8_t>(decorations_in(i).count);
  }
  return counts;
}();

TextList decorations_of(std::size_t index) noexcept {
  return {decoration_texts.chars.data(), decoration_texts.spans.data() + index * decoration_places,
          decoration_counts[index]};
}

// What opens a comment after data in the processor's GNU as, beyond its syntax's own.
ByteSet comment_after_data(Cpu cpu) noexcept {
  const char comment = gas_comment(cpu);
  return comment != 0 ? ByteSet(std::string_view(&comment, 1)) : ByteSet();
}

// What opens a comment first on a line in some processor's GNU as and is nothing there in the
// others', so that a line of it is a comment whichever processor wrote it.
constexpr ByteSet gas_line_comments = [] {
  std::array<char, cpu_count> chars{};
  std::size_t count = 0;
  for (const CpuRow& cpu : cpu_rows) {
    if (cpu.gas_comment != 0) {
      chars.at(count++) = cpu.gas_comment;
    }
  }
  return ByteSet(std::string_view(chars.data(), count));
}();

}  // namespace

ListingReader::ListingReader(std::optional<Syntax> syntax, std::string_view label,
                             ValuePath value_path, std::optional<Cpu> cpu) noexcept
    : value_path_(has_value_path(value_path) ? value_path : ValuePath::portable),
      a_first_item_(syntax ? forms_of(*syntax).a_first_item()
                           : found_out_reader_forms().a_first_item()),
      detector_(found_out_reader_forms(), reader_forms(Syntax::c)),
      assembler_(assembler_forms(syntax),
                 !cpu                        ? reader::Semicolon::unknown
                 : semicolon_separates(*cpu) ? reader::Semicolon::separator
                                             : reader::Semicolon::comment,
                 cpu ? comment_after_data(*cpu) : ByteSet(), gas_line_comments),
      c_(reader_forms(Syntax::c), syntax.has_value() && label.empty()) {
  if (syntax) {
    grammar_ = forms_of(*syntax).grammar;
  }
  const ReaderForms& forms = assembler_forms(syntax);
  front_.program = !label.empty();
  front_.wanted = label;
  front_.ram = forms.ram_decoration();
  front_.initializer = forms.initializer_decoration();
  front_.no_listing = forms.no_listing();
  front_.decorations = decorations_of(syntax ? static_cast<std::size_t>(*syntax) : syntax_count);
}

std::size_t ListingReader::read(std::string_view piece, unsigned char* out) noexcept {
  front_.out = out;
  const char* next = piece.data();
  const char* const end = next + piece.size();
  while (next < end && !front_.failed) {
    if (grammar_ == Grammar::c && bytes_seen_ >= 3) {
      next = read_c(next, end);
      break;
    }
    // Asked here, inline, as the bytes of a line's start go one at a time.
    if (assembler_.before_value()) {
      next = read_values(next, end);
      if (next == end) {
        break;
      }
    }
    step(*next++);
  }
  return static_cast<std::size_t>(front_.out - out);
}

namespace {

// Where a block of 16 bytes has commas, minus signs and digits: bit i for byte i.
struct ByteClasses {
  std::uint32_t commas;
  std::uint32_t minus;
  std::uint32_t digits;
};

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;
constexpr std::uint64_t low_sevens = 0x7F7F7F7F7F7F7F7FULL;

// The high bit of each byte of word that equals c.
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char c) noexcept {
  const std::uint64_t differences = word ^ (ones * c);
  return ~(((differences & low_sevens) + low_sevens) | differences) & highs;
}

// The high bit of each byte of word that is a digit: below 0x80, at least '0' and not past '9'.
constexpr std::uint64_t digit_bytes(std::uint64_t word) noexcept {
  const std::uint64_t low = word & low_sevens;
  return (low + ones * (0x80 - '0')) & ~(low + ones * (0x80 - '9' - 1)) & ~word & highs;
}

// The high bits of the bytes gathered into bit 0 (the first byte) to bit 7.
constexpr std::uint32_t gather_highs(std::uint64_t bits) noexcept {
  return static_cast<std::uint32_t>(((bits >> 7) * 0x0102040810204080ULL) >> 56);
}

std::uint64_t first_byte_lowest(const char* bytes) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

// Any processor: two words of eight bytes, each byte tested without a branch.
struct PortableClasses {
  static ByteClasses of(const char* block) noexcept {
    const std::uint64_t low = first_byte_lowest(block);
    const std::uint64_t high = first_byte_lowest(block + 8);
    const auto both = [low, high](auto test) {
      return gather_highs(test(low)) | gather_highs(test(high)) << 8;
    };
    return {both([](std::uint64_t w) { return bytes_equal(w, ','); }),
            both([](std::uint64_t w) { return bytes_equal(w, '-'); }), both(digit_bytes)};
  }

  static std::uint32_t zeros(const char* block) noexcept {
    return gather_highs(bytes_equal(first_byte_lowest(block), '0')) |
           gather_highs(bytes_equal(first_byte_lowest(block + 8), '0')) << 8;
  }
};

}  // namespace

bool ListingReader::has_value_path(ValuePath path) noexcept {
#if defined(__SSE2__)
  constexpr bool sse2 = true;
#else
  constexpr bool sse2 = false;
#endif
  if (path == ValuePath::avx2) {
#if OFFSETDB_AVX2
    return value_blocks::avx2_available();
#else
    return false;
#endif
  }
  return path != ValuePath::sse2 || sse2;
}

ValuePath ListingReader::fastest_value_path() noexcept {
  return has_value_path(ValuePath::avx2)   ? ValuePath::avx2
         : has_value_path(ValuePath::sse2) ? ValuePath::sse2
                                           : ValuePath::portable;
}

// The bulk of a listing is values and their commas: those are read here, a block at a time,
// until anything else comes. The assembler grammar stands before a value.
const char* ListingReader::read_values(const char* next, const char* end) noexcept {
  // Runs hold decimal values: one of more digits that opens with 0 may be of another radix.
  const bool zero_prefix = assembler_.numbers().leading_zero_radix != 10;
  [[maybe_unused]] unsigned char* const out = front_.out;  // for the vector paths alone
  [[maybe_unused]] const unsigned char position = front_.position;
  value_blocks::Run run{next, 0};
  switch (value_path_) {
#if OFFSETDB_AVX2
    case ValuePath::avx2:
      run = value_blocks::take_run_avx2(zero_prefix, next, end, out, position);
      break;
#endif
#if defined(__SSE2__)
    case ValuePath::sse2:
      run = value_blocks::take_run_sse2(zero_prefix, next, end, out, position);
      break;
#endif
    default:
      return zero_prefix ? read_value_run<true>(next, end) : read_value_run<false>(next, end);
  }
  end_run(next, run.next, run.taken);
  return run.next;
}

// Counts a run of taken values, from first to next, in the reader's state.
void ListingReader::end_run(const char* first, const char* next, std::size_t taken) noexcept {
  if (taken != 0) {
    front_.values += taken;
    front_.column += static_cast<std::uint64_t>(next - first);
    front_.out += taken;
    front_.position = static_cast<unsigned char>(front_.position + taken);
    assembler_.took_run();
    after_cr_ = false;
  }
}

namespace {

// Multiplying the digits, one a byte, by these leaves a value of one, two or three digits, modulo
// 256, in the third byte: no product below it carries into it.
constexpr std::uint32_t digit_weights[4] = {0, 1U << 16, 10U << 16 | 1U << 8,
                                            100U << 16 | 10U << 8 | 1U};

// The greatest digits, by twice their count and then the sign: three of them, as the bytes
// 0x02 0x05 0x05 read first to last, are 255 without a sign and 128 with one; fewer are always
// in range.
constexpr std::uint32_t greatest_digits[8] = {0, 0, ~0U, ~0U, ~0U, ~0U, 0x020505U, 0x010208U};

}  // namespace

// The portable path. Takes the values that end in a comma: a "-" or not, then one to three
// digits, from -128 to 255, and where a leading zero may open another radix, none. A block's
// classes show where its values end and which bytes may not be in one; each value's digits are then
// read as one word.
template <bool zero_prefix>
const char* ListingReader::read_value_run(const char* next, const char* end) noexcept {
  const char* const first = next;
  // Kept in locals: a store through out could otherwise change any member.
  [[maybe_unused]] unsigned char* const out = front_.out;  // for the vector paths alone
  [[maybe_unused]] const unsigned char position = front_.position;
  std::size_t taken = 0;  // values, each raised by position and its rank
  // A block, and the three bytes past it that its last value's word may take.
  while (end - next >= 19) {
    const ByteClasses classes = PortableClasses::of(next);
    // The block starts a value, and so does every byte after a comma.
    const std::uint32_t starts = classes.commas << 1 | 1U;
    std::uint32_t wrong =
        ~(classes.commas | classes.minus | classes.digits) | (classes.minus & ~starts);
    if constexpr (zero_prefix) {
      wrong |= PortableClasses::zeros(next) & (starts | classes.minus << 1) & classes.digits >> 1;
    }
    // Only the values that end before the first byte of a kind no run takes.
    std::uint32_t commas = classes.commas & ((wrong & (0U - wrong)) - 1U);
    unsigned start = 0;  // of the next value in the block
    while (commas != 0) {
      const auto comma = static_cast<unsigned>(std::countr_zero(commas));
      commas &= commas - 1;
      const unsigned negative = (classes.minus >> start) & 1U;
      const unsigned digits_at = start + negative;
      const unsigned length = comma - digits_at;
      if (length - 1U > 2U) {
        next += start;
        goto done;  // no digit, or more than three
      }
      std::uint32_t word = 0;
      std::memcpy(&word, next + digits_at, sizeof word);
      if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap32(word);
      }
      const std::uint32_t digits = word & 0x0F0F0FU;
      if ((__builtin_bswap32(digits) >> 8) > greatest_digits[2 * length + negative]) {
        next += start;
        goto done;  // out of range
      }
      const unsigned magnitude = (digits * digit_weights[length]) >> 16;
      const unsigned value = negative != 0 ? 0U - magnitude : magnitude;
      out[taken] = static_cast<unsigned char>(value + position + taken);
      ++taken;
      start = comma + 1;
    }
    if (start == 0) {
      break;  // a value that goes on past the block, or one for the slow path
    }
    next += start;
  }
done:
  end_run(first, next, taken);
  return next;
}

void ListingReader::step(char c) noexcept {
  ++front_.column;
  if (bytes_seen_ < 3 && take_start_of_input(c)) {
    return;
  }
  if (c == '\n' && after_cr_) {  // CR LF is one line end
    after_cr_ = false;
    --front_.column;
    return;
  }
  after_cr_ = c == '\r';
  const bool line_end = c == '\r' || c == '\n';
  if (!grammar_) {
    grammar_ = detector_.pick(line_end ? '\n' : c, assembler_.at_line_start(), front_.column);
    if (grammar_ == Grammar::c && detector_.in_word()) {
      c_.take_first_word(detector_.word(), detector_.word_column(), front_);
    }
  }
  if (grammar_ == Grammar::c) {
    c_.step(line_end ? '\n' : c, front_);
    if (line_end && !front_.failed) {
      ++front_.line;
      front_.column = 0;
    }
  } else if (line_end) {
    assembler_.end_line(front_);
  } else {
    assembler_.step(c, front_);
  }
}

// A C listing's bytes, one at a time: step's work for them alone, past the byte-order mark, in a
// loop of its own: a sixth fewer instructions than through step (callgrind, a C listing).
const char* ListingReader::read_c(const char* next, const char* end) noexcept {
  while (next < end && !front_.failed) {
    const char c = *next++;
    ++front_.column;
    if (c == '\n' && after_cr_) {  // CR LF is one line end
      after_cr_ = false;
      --front_.column;
      continue;
    }
    after_cr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      c_.step('\n', front_);
      if (!front_.failed) {
        ++front_.line;
        front_.column = 0;
      }
    } else {
      c_.step(c, front_);
    }
  }
  return next;
}

// Editors on Windows open a file with a byte-order mark: UTF-8's is skipped, and a UTF-16 text
// is no listing at all.
bool ListingReader::take_start_of_input(char c) noexcept {
  constexpr unsigned char utf8_mark[] = {0xEF, 0xBB, 0xBF};
  const auto byte = static_cast<unsigned char>(c);
  const std::uint64_t at = bytes_seen_++;
  if (at == 0 && (byte == 0xFF || byte == 0xFE)) {
    front_.fail(1, "UTF-8 or ANSI text, not UTF-16: save the listing as UTF-8 or ANSI");
    return true;
  }
  if (at != bom_size_ || byte != utf8_mark[at]) {
    if (bom_size_ > 0) {
      front_.fail(1, a_first_item_);  // a mark cut short is no text
      return true;
    }
    bytes_seen_ = 3;  // no mark: the rest is the listing's own
    return false;
  }
  if (++bom_size_ == sizeof utf8_mark) {
    front_.column = 0;  // the mark takes no place on the line
  }
  return true;
}

std::size_t ListingReader::finish(unsigned char* out) noexcept {
  front_.out = out;
  if (bom_size_ > 0 && bom_size_ < 3 && !failed()) {
    front_.fail(1, a_first_item_);  // a mark cut short is no text
  } else if (!failed() && !grammar_ && detector_.in_word()) {
    // The end ends the first word as a line end would: a C declaration's word alone is no
    // listing.
    grammar_ = detector_.pick('\n', false, front_.column + 1);
    if (grammar_ == Grammar::c) {
      c_.take_first_word(detector_.word(), detector_.word_column(), front_);
      c_.finish(front_);
    } else {
      ++front_.column;
      assembler_.end_line(front_);
      if (!failed()) {
        assembler_.finish(front_);
      }
    }
  } else if (!failed()) {
    if (grammar_ == Grammar::c) {
      c_.finish(front_);
    } else {
      assembler_.finish(front_);
    }
  }
  return static_cast<std::size_t>(front_.out - out);
}

}  // namespace offsetdb
