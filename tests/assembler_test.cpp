// Listings saved by the built program, read by real assemblers: the bytes each one produces are
// exactly the codes, and adding every byte's position back gives the text that was typed.
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {
namespace {

struct Assembler {
  const char* name;
  // nasm and fasm end a line at a carriage return, so they read only the listing's first line.
  std::size_t max_codes;
  std::vector<std::string> (*command)(const std::string& source, const std::string& object);
};

const Assembler assemblers[] = {
    {"yasm", 1999,
     [](const std::string& source, const std::string& object) {
       return std::vector<std::string>{"yasm", "-f", "bin", "-o", object, source};
     }},
    {"nasm", 100,
     [](const std::string& source, const std::string& object) {
       return std::vector<std::string>{"nasm", "-f", "bin", "-w+all", "-o", object, source};
     }},
    {"fasm", 100,
     [](const std::string& source, const std::string& object) {
       return std::vector<std::string>{"fasm", source, object};
     }},
};

// Bytes drawn from a fixed seed, never a zero byte or an "@", which would end the text early.
std::string random_text(std::size_t length, unsigned seed) {
  std::mt19937 draw(seed);
  std::uniform_int_distribution<int> byte(1, 255);
  std::string text;
  while (text.size() < length) {
    const int b = byte(draw);
    if (b != '@') {
      text += static_cast<char>(b);
    }
  }
  return text;
}

struct Text {
  std::string what;
  std::string bytes;
};

std::vector<Text> texts() {
  std::vector<Text> all;
  for (const std::size_t length : {1U, 99U, 100U, 101U, 250U, 1999U}) {
    all.push_back({std::to_string(length) + " random bytes",
                   random_text(length, static_cast<unsigned>(length))});
  }
  // Byte 128 at position 0 gives code -128, 'A' at position 65 gives 0.
  all.push_back({"codes -128 and 0", "\x80" + std::string(64, '.') + "A" + std::string(34, '.')});
  all.push_back(
      {"every letter", std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")});
  return all;
}

void PrintTo(const Assembler& assembler, std::ostream* out) {
  *out << assembler.name;
}

class assembler_test : public ::testing::TestWithParam<Assembler> {};

TEST_P(assembler_test, assembles_the_listing_into_the_codes) {
  const Assembler& assembler = GetParam();
  if (!find_on_path(assembler.name)) {
    // The CI run installs every assembler, so there a missing one is a fault, not a skip.
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") {
      FAIL() << assembler.name << " is not installed";
    }
    GTEST_SKIP() << assembler.name << " is not installed";
  }
  for (const Text& text : texts()) {
    if (text.bytes.size() > assembler.max_codes) {
      continue;
    }
    SCOPED_TRACE(text.what);
    const TempDir dir;
    run_program(dir, {.input = text.bytes + "@y\n\n"});
    ASSERT_EQ(read_file(dir.file("Wenlowe.txt")), listing_of(text.bytes));

    const std::string object = dir.file("object.bin");
    const ToolRun run = run_tool(dir, assembler.command(dir.file("Wenlowe.txt"), object));
    ASSERT_EQ(run.exit_status, 0) << run.output;
    const std::optional<std::string> bytes = read_file(object);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), text.bytes.size());
    std::string decoded;
    for (std::size_t i = 0; i < bytes->size(); ++i) {
      decoded += static_cast<char>(static_cast<unsigned char>((*bytes)[i]) + i);
    }
    EXPECT_EQ(decoded, text.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(real, assembler_test, ::testing::ValuesIn(assemblers),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace offsetdb::testing
