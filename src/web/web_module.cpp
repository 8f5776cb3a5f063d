// The web page's module: the core behind a few functions that the page's worker calls. The
// worker writes the command line's arguments, then a text or a listing piece by piece, into
// the module's input buffer; each call leaves what it made in the output buffer and returns its
// size, or, when the program would have refused, minus the size of the message's first line
// without the program's name and the input's.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <emscripten/emscripten.h>
#include <optional>
#include <string_view>

#include "cli/message_text.hpp"
#include "cli/options.hpp"
#include "cli/other_readings.hpp"
#include "cli/target_messages.hpp"
#include "encoding/offset_code.hpp"
#include "listing/listing_reader.hpp"
#include "listing/listing_writer.hpp"

namespace offsetdb {
namespace {

// The text and the listing come in pieces of the batch modes' sizes: a decoding's hint depends
// on what the first piece holds, as it does in the program reading a file.
constexpr std::size_t text_piece = 8192;
constexpr std::size_t listing_piece = 16384;
constexpr std::size_t input_room = std::max(text_piece, listing_piece);
constexpr std::size_t max_arguments = 24;

constexpr std::size_t output_room =
    std::max({ListingWriter::max_start_size, ListingWriter::max_put_size(text_piece),
              ListingWriter::max_finish_size, listing_piece + ListingReader::slack});

/// One run at a time, as the worker calls: the options, and the writer or the readers.
struct Session {
  std::array<char, input_room + 1> arguments{};  // the worker's arguments, each ending in a NUL
  std::array<char*, max_arguments + 2> argv{};
  Options options{};
  std::optional<ListingWriter> writer;
  std::optional<ListingReader> reader;
  std::optional<OtherReadings> others;
  std::uint64_t position = 0;
  bool first_piece = true;
  std::array<char, input_room> input{};
  std::array<char, output_room> output{};
  std::array<unsigned char, listing_piece + ListingReader::slack> scratch{};  // the others' bytes
};

// The module's one session: a page's worker runs one module, and nothing else calls it.
Session session;

/// Writes pieces of text into the output, as much of them as it holds.
class OutputText {
 public:
  void operator()(std::string_view piece) noexcept {
    const std::size_t taken = std::min(piece.size(), session.output.size() - size_);
    std::copy_n(piece.data(), taken, session.output.data() + size_);
    size_ += taken;
  }
  [[nodiscard]] int size() const noexcept { return static_cast<int>(size_); }

 private:
  std::size_t size_ = 0;
};

/// Writes a refusal into the output; returns minus its size.
template <typename Make>
int refuse(Make make) noexcept {
  OutputText text;
  make([&text](std::string_view piece) { text(piece); });
  return -text.size();
}

int put_text(std::string_view whole) noexcept {
  OutputText text;
  text(whole);
  return text.size();
}

int size_of(const char* end) noexcept {
  return static_cast<int>(end - session.output.data());
}

/// The message of a reading that failed, with the hint of the other syntaxes' readers.
int read_refusal() noexcept {
  const ReadHint hint = session.others ? session.others->hint() : ReadHint{};
  return refuse([&hint](auto put) {
    put_read_error(session.reader->error(), session.options.style.label, hint, put);
  });
}

}  // namespace
}  // namespace offsetdb

using offsetdb::session;

extern "C" {

/// The input buffer, where the worker writes the arguments and the pieces.
EMSCRIPTEN_KEEPALIVE char* web_input() {
  return session.input.data();
}

/// The input buffer's size, the most the arguments or a piece may take.
EMSCRIPTEN_KEEPALIVE int web_input_size() {
  return static_cast<int>(session.input.size());
}

/// The most bytes of text that one call of web_encode takes.
EMSCRIPTEN_KEEPALIVE int web_text_piece() {
  return static_cast<int>(offsetdb::text_piece);
}

/// The most bytes of a listing that one call of web_decode takes.
EMSCRIPTEN_KEEPALIVE int web_listing_piece() {
  return static_cast<int>(offsetdb::listing_piece);
}

/// The output buffer, where each call leaves what it made.
EMSCRIPTEN_KEEPALIVE const char* web_output() {
  return session.output.data();
}

/// Writes --list-targets' text into the output.
EMSCRIPTEN_KEEPALIVE int web_target_table() {
  return offsetdb::put_text(offsetdb::target_table);
}

/// Writes the program's version into the output.
EMSCRIPTEN_KEEPALIVE int web_version() {
  return offsetdb::put_text(OFFSETDB_VERSION);
}

/// Writes the processor the program takes without --cpu for each syntax, one "SYNTAX CPU" line
/// each, the default syntax first.
EMSCRIPTEN_KEEPALIVE int web_implied_cpus() {
  using namespace offsetdb;
  OutputText put;
  const auto put_line = [&put](const SyntaxRow& row) {
    put(row.name);
    put(" ");
    put(name_of(implied_cpus[static_cast<std::size_t>(row.syntax)]));
    put("\n");
  };
  put_line(row_of(default_syntax));
  for (const SyntaxRow& row : syntax_rows) {
    if (row.syntax != default_syntax) {
      put_line(row);
    }
  }
  return put.size();
}

/// Writes where --const applies: "listing:" and the syntaxes whose plain listing takes it, then a
/// line for each processor, "NAME:" and the syntaxes of its units that take it.
EMSCRIPTEN_KEEPALIVE int web_constant_targets() {
  using namespace offsetdb;
  OutputText put;
  put("listing:");
  for (const SyntaxRow& row : syntax_rows) {
    if (has_const_listing(row.syntax)) {
      put(" ");
      put(row.name);
    }
  }
  put("\n");
  for (const CpuRow& cpu : cpu_rows) {
    put(cpu.name);
    put(":");
    for (const SyntaxRow& row : syntax_rows) {
      if (supports_constant(cpu.cpu, row.syntax)) {
        put(" ");
        put(row.name);
      }
    }
    put("\n");
  }
  return put.size();
}

/// Takes size bytes of arguments in the input, each ending in a NUL, as the command line after
/// the program's name, and starts the run they ask for: an encoding, whose listing's start it
/// writes, or a decoding. Returns the size written, or minus a refusal's.
EMSCRIPTEN_KEEPALIVE int web_start(int size) {
  using namespace offsetdb;
  const std::size_t length = std::min(static_cast<std::size_t>(size), session.arguments.size() - 1);
  std::copy_n(session.input.data(), length, session.arguments.data());
  session.arguments[length] = '\0';
  static char program_name[] = "offsetdb";
  std::size_t argc = 0;
  session.argv[argc++] = program_name;
  for (std::size_t at = 0; at < length && argc <= max_arguments;) {
    session.argv[argc++] = session.arguments.data() + at;
    at += std::string_view(session.arguments.data() + at).size() + 1;
  }
  session.argv[argc] = nullptr;
  session.options = parse_options(static_cast<int>(argc), session.argv.data());
  session.writer.reset();
  session.reader.reset();
  session.others.reset();
  session.position = 0;
  session.first_piece = true;
  const Options& options = session.options;
  if (options.mode == Mode::usage_error) {
    return refuse([](auto put) { put_usage_error(session.options.error, put); });
  }
  if (options.mode == Mode::decode) {
    session.reader.emplace(
        options.syntax_given ? std::optional(options.style.syntax) : std::nullopt,
        OtherReadings::label_of(options), ListingReader::fastest_value_path(),
        options.cpu_given ? std::optional(options.style.cpu) : std::nullopt);
    return 0;
  }
  if (options.mode != Mode::encode) {
    return refuse([](auto put) { put("the page encodes or decodes, with - for its input"); });
  }
  session.writer.emplace(options.style);
  return size_of(session.writer->start(session.output.data()));
}

/// Encodes the next size bytes of text in the input; returns the size of their listing, or minus
/// a refusal's when the text is too long for the unit.
EMSCRIPTEN_KEEPALIVE int web_encode(int size) {
  using namespace offsetdb;
  const auto count = std::min(static_cast<std::size_t>(size), text_piece);
  const auto cpu = static_cast<std::size_t>(session.options.style.cpu);
  const std::uint64_t most = session.options.style.decoder ? code_counts[cpu] : ~std::uint64_t{0};
  if (count > most - session.position) {
    return refuse([cpu](auto put) { put(target_messages::code_limits[cpu]); });
  }
  auto* text = reinterpret_cast<unsigned char*>(session.input.data());
  encode_in_place({text, count}, session.position);
  session.position += count;
  return size_of(session.writer->put(text, count, session.output.data()));
}

/// Writes what follows the listing's last code.
EMSCRIPTEN_KEEPALIVE int web_encode_finish() {
  return offsetdb::size_of(session.writer->finish(session.output.data()));
}

/// Reads the next size bytes of a listing in the input, or its end for 0; returns the size of the
/// bytes it stands for, or minus a refusal's once the listing proved not to make sense and the
/// other syntaxes' readers, which a hint needs, are done with it.
EMSCRIPTEN_KEEPALIVE int web_decode(int size) {
  using namespace offsetdb;
  const std::string_view piece(session.input.data(),
                               std::min(static_cast<std::size_t>(size), listing_piece));
  auto* bytes = reinterpret_cast<unsigned char*>(session.output.data());
  if (session.reader->failed()) {
    // Read on to the text's end, or until none of them makes sense of it.
    if (session.others && session.others->reading()) {
      session.others->read(piece, session.scratch.data());
      if (!piece.empty()) {
        return 0;
      }
    }
    return read_refusal();
  }
  const std::size_t made =
      piece.empty() ? session.reader->finish(bytes) : session.reader->read(piece, bytes);
  if (session.first_piece && !session.reader->has_data()) {
    session.others.emplace(session.options, session.options.cpu_given
                                                ? std::optional(session.options.style.cpu)
                                                : std::nullopt);
  } else if (session.reader->has_data()) {
    session.others.reset();
  }
  session.first_piece = false;
  if (session.others) {
    session.others->read(piece, session.scratch.data());
  }
  if (session.reader->failed() &&
      (piece.empty() || !session.others || !session.others->reading())) {
    return read_refusal();
  }
  return static_cast<int>(made);
}

}  // extern "C"
