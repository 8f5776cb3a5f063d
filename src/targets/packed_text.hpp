// Texts made at compile time from the rows, laid out in one array of characters each: what the
// program carries of them then holds offsets rather than pointers, and nothing in it needs
// relocating when the program starts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace offsetdb {

/// Where a text lies in the characters it was packed into: an offset and a size.
struct TextPlace {
  std::uint16_t start = 0;
  std::uint16_t size = 0;
};

/// Where a run of items lies in the array they were packed into: an offset and a count.
struct ListPlace {
  std::uint16_t start = 0;
  std::uint16_t count = 0;
};

/// Texts packed in one array of characters, their places in a run of another, read as string
/// views: a list that holds no pointer until it is read.
class TextList {
 public:
  /// Reads each text's place as a view of its characters.
  class Iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;

    constexpr Iterator() noexcept = default;
    constexpr Iterator(const char* chars, const TextPlace* at) noexcept : chars_(chars), at_(at) {}

    constexpr std::string_view operator*() const noexcept {
      return {chars_ + at_->start, at_->size};
    }
    constexpr Iterator& operator++() noexcept {
      ++at_;
      return *this;
    }
    constexpr Iterator operator++(int) noexcept {
      const Iterator before = *this;
      ++at_;
      return before;
    }
    constexpr bool operator==(const Iterator& other) const noexcept { return at_ == other.at_; }

   private:
    const char* chars_ = nullptr;
    const TextPlace* at_ = nullptr;
  };

  constexpr TextList() noexcept = default;
  constexpr TextList(const char* chars, const TextPlace* first, std::size_t count) noexcept
      : chars_(chars), first_(first), count_(count) {}

  [[nodiscard]] constexpr Iterator begin() const noexcept { return {chars_, first_}; }
  [[nodiscard]] constexpr Iterator end() const noexcept { return {chars_, first_ + count_}; }
  [[nodiscard]] constexpr std::size_t size() const noexcept { return count_; }
  [[nodiscard]] constexpr bool empty() const noexcept { return count_ == 0; }
  [[nodiscard]] constexpr std::string_view operator[](std::size_t i) const noexcept {
    return {chars_ + first_[i].start, first_[i].size};
  }

 private:
  const char* chars_ = nullptr;
  const TextPlace* first_ = nullptr;
  std::size_t count_ = 0;
};

/// Takes the pieces of a text being made: it counts them, and copies them when it has room.
struct TextSink {
  char* out = nullptr;  ///< Where the next piece goes; null while only counting.
  std::size_t size = 0;

  /// Appends text.
  constexpr void put(std::string_view text) noexcept {
    if (out != nullptr) {
      out = std::copy(text.begin(), text.end(), out);
    }
    size += text.size();
  }

  /// Appends number in decimal.
  constexpr void put_number(std::uint64_t number) noexcept {
    std::array<char, 20> digits{};
    std::size_t count = 0;
    do {
      digits[digits.size() - ++count] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    put({digits.data() + digits.size() - count, count});
  }
};

/// The text that a captureless callable of a TextSink& writes, as an array of exactly its size.
template <typename Write>
constexpr auto make_text(Write /*write*/) noexcept {
  constexpr std::size_t size = [] {
    TextSink counted;
    Write{}(counted);
    return counted.size;
  }();
  std::array<char, size> text{};
  TextSink sink{text.data()};
  Write{}(sink);
  return text;
}

/// The characters of a text made by make_text.
template <std::size_t size>
constexpr std::string_view view_of(const std::array<char, size>& text) noexcept {
  return {text.data(), text.size()};
}

/// Several texts one after the other, and where each one lies.
template <std::size_t count, std::size_t size>
struct PackedTexts {
  std::array<char, size> chars{};
  std::array<TextPlace, count> spans{};

  /// The text numbered index.
  [[nodiscard]] constexpr std::string_view operator[](std::size_t index) const noexcept {
    return {chars.data() + spans[index].start, spans[index].size};
  }
};

/// The count texts that a captureless callable of a TextSink& and a number writes, packed.
template <std::size_t count, typename Write>
constexpr auto make_texts(Write /*write*/) noexcept {
  constexpr std::size_t size = [] {
    TextSink counted;
    for (std::size_t i = 0; i < count; ++i) {
      Write{}(counted, i);
    }
    return counted.size;
  }();
  static_assert(size < 65536, "the offsets are 16-bit");
  PackedTexts<count, size> packed;
  TextSink sink{packed.chars.data()};
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t start = sink.size;
    Write{}(sink, i);
    packed.spans[i] = {static_cast<std::uint16_t>(start),
                       static_cast<std::uint16_t>(sink.size - start)};
  }
  return packed;
}

/// The texts of views, an array of string views that lives at compile time, packed.
template <const auto& views>
constexpr auto pack_texts() noexcept {
  constexpr std::size_t size = [] {
    std::size_t total = 0;
    for (const std::string_view view : views) {
      total += view.size();
    }
    return total;
  }();
  static_assert(size < 65536, "the offsets are 16-bit");
  PackedTexts<std::size(views), size> packed;
  std::size_t at = 0;
  for (std::size_t i = 0; i < std::size(views); ++i) {
    std::copy(views[i].begin(), views[i].end(), packed.chars.begin() + at);
    packed.spans[i] = {static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(views[i].size())};
    at += views[i].size();
  }
  return packed;
}

}  // namespace offsetdb
