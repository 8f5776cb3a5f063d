// The batch modes.
#include "cli/batch.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "cli/diagnostics.hpp"
#include "cli/other_readings.hpp"
#include "cli/target_messages.hpp"
#include "common/decimal.hpp"
#include "common/fd_io.hpp"
#include "encoding/offset_code.hpp"
#include "files/replaced_file.hpp"
#include "listing/listing_file.hpp"
#include "listing/listing_reader.hpp"
#include "listing/listing_writer.hpp"

namespace offsetdb {
namespace {

// Pieces small enough that the buffers stay within a few pages of stack: 8 KiB of text, 16 KiB
// of listing. Decoding does less work a byte than encoding, so its system calls weigh more:
// pieces twice as large took a seventh off its time (515 ms against 600, at best of six), and
// larger ones raised the peak memory.
constexpr std::size_t text_per_piece = 8192;
constexpr std::size_t listing_per_piece = 16384;

bool is_standard(const char* name) noexcept {
  return name == nullptr || std::string_view(name) == "-";
}

/// The input of a batch run, a named file or standard input.
class BatchInput {
 public:
  explicit BatchInput(const char* operand) noexcept
      : name_(is_standard(operand) ? "standard input" : operand),
        fd_(is_standard(operand) ? standard_input : open_input(operand)),
        error_(fd_ < 0 ? errno : 0),
        owned_(!is_standard(operand)) {}
  BatchInput(const BatchInput&) = delete;
  BatchInput& operator=(const BatchInput&) = delete;
  ~BatchInput() { close(); }

  /// Closes a named file once it is read, so that it may be replaced, as -o FILE FILE does: on
  /// Windows a file that is open cannot be.
  void close() noexcept {
    if (owned_ && fd_ >= 0) {
      close_descriptor(fd_);
      fd_ = -1;
    }
  }

  /// False, having said why, when the input could not be opened.
  [[nodiscard]] bool opened() const noexcept {
    if (fd_ < 0) {
      report(name_, error_text(error_));
    }
    return fd_ >= 0;
  }

  /// Reads the next piece; returns its size, 0 at the end, or -1 having said why.
  std::ptrdiff_t read(void* into, std::size_t size) const noexcept {
    const std::ptrdiff_t got = read_some(fd_, into, size);
    if (got < 0) {
      report(name_, error_text(errno));
    }
    return got;
  }

  /// Reads until size bytes are read or the input ends; returns how many, or -1 having said why.
  std::ptrdiff_t read_all(unsigned char* into, std::size_t size) const noexcept {
    std::size_t done = 0;
    while (done < size) {
      const std::ptrdiff_t got = read(into + done, size - done);
      if (got < 0) {
        return -1;
      }
      if (got == 0) {
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    return static_cast<std::ptrdiff_t>(done);
  }

  [[nodiscard]] int fd() const noexcept { return fd_; }
  [[nodiscard]] const char* name() const noexcept { return name_; }

 private:
  const char* name_;
  int fd_;
  int error_;
  bool owned_;
};

/// The output of a batch run: standard output, or a file replaced once all is written.
class BatchOutput {
 public:
  explicit BatchOutput(const char* target) noexcept
      : name_(is_standard(target) ? "standard output" : target), to_file_(!is_standard(target)) {}

  /// Opens the output; false, having said why, when it cannot be.
  [[nodiscard]] bool open(const BatchInput& input) noexcept {
    if (!to_file_) {
      // Appended to the file it reads, the output would be read again without end.
      if (reads_own_output(input.fd(), standard_output)) {
        report(input.name(), "input file is output file");
        return false;
      }
      return true;
    }
    const int error = file_.open(name_, input.fd());
    if (error == replacement_is_input) {
      report(name_, "input file is output file");
    } else if (const char* directory = file_.failed_directory(); directory != nullptr) {
      report_temporary_directory(directory, error_text(error));
    } else if (error != 0) {
      report(name_, error_text(error));
    }
    return error == 0;
  }

  /// The descriptor to write to.
  [[nodiscard]] int fd() const noexcept { return to_file_ ? file_.fd() : standard_output; }

  /// True when a write succeeded: error is 0; otherwise says why.
  [[nodiscard]] bool wrote(int error) const noexcept {
    if (error == EPIPE && (!to_file_ || file_.writes_held())) {
      end_by_broken_pipe();  // a reader that has all it wants is no error, as for cat or xxd
    }
    if (error != 0) {
      report(name_, error_text(error));
    }
    return error == 0;
  }

  /// Writes size bytes; false, having said why, when they could not all be written.
  [[nodiscard]] bool write(const void* data, std::size_t size) const noexcept {
    return wrote(write_all(fd(), data, size));
  }

  /// Puts a file in its target's place; false, having said why, when that failed.
  [[nodiscard]] bool commit() noexcept {
    const int error = to_file_ ? file_.commit() : 0;
    if (error != 0) {
      report(name_, error_text(error));
    }
    return error == 0;
  }

 private:
  const char* name_;
  bool to_file_;
  ReplacedFile file_;
};

}  // namespace

// A unit whose NAME_len is 16 bits holds at most 65,535 codes: its whole text is read into a
// buffer this large before anything is written, so that a longer one writes nothing anywhere.
constexpr std::size_t small_unit_text = 65536;

int run_encode(const Options& options) noexcept {
  BatchInput input(options.input);
  BatchOutput output(options.output);
  if (!input.opened() || !output.open(input)) {
    return 1;
  }
  const auto cpu = static_cast<std::size_t>(options.style.cpu);
  const std::uint64_t most = options.style.decoder ? code_counts[cpu] : ~std::uint64_t{0};
  ListingWriter writer(options.style);
  std::array<unsigned char, small_unit_text> text;
  const std::size_t piece = most < small_unit_text ? small_unit_text : text_per_piece;
  ListingRoom<4096> room;  // fewer, larger writes: a fifth less time than a quarter of this
  std::uint64_t position = 0;
  for (;;) {
    const std::ptrdiff_t got = most < small_unit_text ? input.read_all(text.data(), piece)
                                                      : input.read(text.data(), piece);
    if (got < 0) {
      return 1;
    }
    const auto size = static_cast<std::size_t>(got);
    if (size > most - position) {
      report(input.name(), target_messages::code_limits[cpu]);
      return 1;
    }
    // Nothing is written before the input has proved readable.
    if (position == 0 && !output.wrote(write_listing_start(output.fd(), writer))) {
      return 1;
    }
    if (got == 0) {
      break;
    }
    encode_in_place({text.data(), size}, position);
    position += size;
    if (!output.wrote(write_listing_codes(output.fd(), writer, text.data(), size, room))) {
      return 1;
    }
  }
  input.close();
  return output.wrote(write_listing_finish(output.fd(), writer)) && output.commit() ? 0 : 1;
}

int run_decode(const Options& options) noexcept {
  BatchInput input(options.input);
  BatchOutput output(options.output);
  if (!input.opened() || !output.open(input)) {
    return 1;
  }
  std::array<char, listing_per_piece> listing;
  // The piece's bytes and what a reader may write past them.
  std::array<unsigned char, listing_per_piece + ListingReader::slack> bytes;
  const std::optional<Cpu> cpu =
      options.cpu_given ? std::optional(options.style.cpu) : std::nullopt;
  ListingReader reader(options.syntax_given ? std::optional(options.style.syntax) : std::nullopt,
                       OtherReadings::label_of(options), ListingReader::fastest_value_path(), cpu);
  // Made only once a first piece shows no data of a listing: a listing that opens the text costs
  // them nothing.
  std::optional<OtherReadings> others;
  for (bool first = true;; first = false) {
    const std::ptrdiff_t got = input.read(listing.data(), listing.size());
    if (got < 0) {
      return 1;
    }
    const std::string_view piece(listing.data(), static_cast<std::size_t>(got));
    const std::size_t size =
        got == 0 ? reader.finish(bytes.data()) : reader.read(piece, bytes.data());
    if (!output.write(bytes.data(), size)) {
      return 1;
    }
    if (first && !reader.has_data()) {
      others.emplace(options, cpu);
    } else if (reader.has_data()) {
      others.reset();
    }
    if (others) {
      others->read(piece, bytes.data());
    }
    if (reader.failed()) {
      // Stopped before any data of a listing, the text may be another syntax's listing: the others
      // read on to its end, or until none of them makes sense of it.
      for (std::ptrdiff_t more = got; others && more > 0 && others->reading();) {
        more = input.read(listing.data(), listing.size());
        if (more < 0) {
          others.reset();
        } else {
          others->read({listing.data(), static_cast<std::size_t>(more)}, bytes.data());
        }
      }
      report_read_error(input.name(), reader.error(), options.style.label,
                        others ? others->hint() : ReadHint{});
      return 1;
    }
    if (got == 0) {
      break;
    }
  }
  input.close();
  return output.commit() ? 0 : 1;
}

}  // namespace offsetdb
