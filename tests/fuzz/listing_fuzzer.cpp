// The listing reader under libFuzzer. Arbitrary bytes, read as a listing or as a whole program in
// pieces of a size the input chooses, never crash it nor make it write past its room; and the
// same bytes, encoded and written as a listing or a unit in a syntax and style the input chooses,
// read back to themselves, alone and pasted into a program among other code and data.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "encoding/offset_code.hpp"
#include "listing/listing_reader.hpp"
#include "listing/listing_writer.hpp"

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
  }
}

struct Reading {
  std::string bytes;
  bool ok = false;
  offsetdb::ReadError error{};
};

// Reads listing in pieces of piece bytes, each into a buffer of exactly the room the reader may
// fill: the piece's size and its slack.
Reading read_pieces(std::string_view listing, std::size_t piece, std::string_view label = {},
                    offsetdb::ValuePath path = offsetdb::ListingReader::fastest_value_path()) {
  offsetdb::ListingReader reader(std::nullopt, label, path);
  Reading reading;
  for (std::size_t at = 0; at < listing.size() && !reader.failed(); at += piece) {
    const std::string_view part = listing.substr(at, piece);
    std::vector<unsigned char> out(part.size() + offsetdb::ListingReader::slack);
    reading.bytes.append(reinterpret_cast<const char*>(out.data()), reader.read(part, out.data()));
  }
  unsigned char last[offsetdb::ListingReader::slack] = {};
  if (!reader.failed()) {
    reading.bytes.append(reinterpret_cast<const char*>(last), reader.finish(last));
  }
  reading.ok = !reader.failed();
  reading.error = reader.error();
  return reading;
}

std::string read_in_pieces(std::string_view listing, std::size_t piece, bool& ok,
                           std::string_view label = {}) {
  Reading reading = read_pieces(listing, piece, label);
  ok = reading.ok;
  return std::move(reading.bytes);
}

bool same(const Reading& a, const Reading& b) {
  return a.bytes == b.bytes && a.ok == b.ok && a.error.fault == b.error.fault &&
         a.error.line == b.error.line && a.error.column == b.error.column &&
         a.error.expected == b.error.expected && a.error.first_line == b.error.first_line;
}

// Whole, a listing goes through the runs of values, by either path; a byte at a time, through
// none: all three read the same.
void check_value_paths(std::string_view listing, std::string_view label) {
  const Reading slow = read_pieces(listing, 1, label);
  for (const auto path :
       {offsetdb::ValuePath::avx2, offsetdb::ValuePath::sse2, offsetdb::ValuePath::portable}) {
    if (offsetdb::ListingReader::has_value_path(path)) {
      check(same(read_pieces(listing, listing.size() + 1, label, path), slow),
            "a run of values read otherwise than byte by byte");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace offsetdb;
  if (size == 0) {
    return 0;
  }
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool ok = false;
  read_in_pieces(bytes, piece, ok);
  read_in_pieces(bytes, piece, ok, "L");
  check_value_paths(bytes, {});
  check_value_paths(bytes, "L");

  std::vector<unsigned char> codes(bytes.begin(), bytes.end());
  encode_in_place(codes, 0);
  // The first byte chooses the pieces' size, the syntax, the codes on a line, and a unit; the
  // second, the processor of the unit among those that have the syntax; the third, codes in
  // read-only memory, where the pair or the syntax's plain listing has them.
  const Syntax syntax = syntax_rows[data[0] / 16 % syntax_count].syntax;
  std::array<Cpu, cpu_count> having{};
  std::size_t having_count = 0;
  for (const CpuRow& row : cpu_rows) {
    if (find_unit(row, syntax)) {
      having[having_count++] = row.cpu;
    }
  }
  const Cpu cpu = having_count == 0 ? default_cpu : having[(size > 1 ? data[1] : 0) % having_count];
  const bool decoder = data[0] % 2 == 1;
  const bool constant = size > 2 && data[2] % 2 == 1 &&
                        (decoder ? supports_constant(cpu, syntax) : has_const_listing(syntax));
  const ListingStyle style{
      "L", 1 + static_cast<std::uint32_t>(data[0]) / 64, syntax, decoder, cpu, constant};
  ListingWriter writer(style);
  std::string listing(ListingWriter::max_start_size + ListingWriter::max_put_size(codes.size()) +
                          ListingWriter::max_finish_size,
                      '\0');
  char* end = writer.start(listing.data());
  end = writer.put(codes.data(), codes.size(), end);
  end = writer.finish(end);
  listing.resize(static_cast<std::size_t>(end - listing.data()));
  check(read_in_pieces(listing, piece, ok) == bytes && ok, "listing did not read back");
  check_value_paths(listing, {});

  // Pasted between other code and data of its syntax, found by its label.
  constexpr std::string_view before[] = {
      "; made by hand\n.data\nfirst DB 'a', 1\n",
      "        section .data\nfirst: db 0x1, 'b'\n",
      "\t.data\nfirst:\n\t.byte 'c', 010\n",
      "#include <stddef.h>\nint first[] = {{1}, 2};\n",
      "\t.data\nfirst:\t.byte 1, 2\n\t.align 2\n",
      "; made by hand\n\t.data\nfirst:\n\t.byte 'c', $10\n",
      "; made by hand\n\t.area _DATA\nfirst:\n\t.db 'c', 0x10\n"};
  constexpr std::string_view after[] = {"\n.code\nmain PROC\n ret\nmain ENDP\nEND\n",
                                        "\n        section .text\nmain: ret\n",
                                        "\n\t.text\nmain:\n\tret\n",
                                        "\nint main(void) { return 0; }\n",
                                        "\n\t.text\nmain:\tjr $ra\n\tnop\n",
                                        "\n\t.code\nmain:\trts\n",
                                        "\n\t.area _CODE\nmain:\tret\n"};
  static_assert(std::size(before) == syntax_count && std::size(after) == syntax_count,
                "every syntax has a program around its listing");
  const auto kind = static_cast<std::size_t>(syntax);
  const std::string program = std::string(before[kind]) + listing + std::string(after[kind]);
  // A decorated unit's label, as the 32-bit MASM unit's, carries the decoration.
  const std::optional<Unit> unit = find_unit(row_of(cpu), syntax, unit_kind(style));
  const std::string label = (style.decoder && unit ? std::string(unit->decoration) : "") + "L";
  check(read_in_pieces(program, piece, ok, label) == bytes && ok, "listing not found in a program");
  return 0;
}
