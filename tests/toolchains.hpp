// What the tests that run the assemblers, compilers and emulators share: commands with the
// test's folders filled in, tools that may be missing, and each processor's tools here.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "targets/targets.hpp"
#include "targets/toolchain_rows.hpp"
#include "test_support.hpp"

namespace offsetdb::testing {

using Command = std::vector<std::string>;

// Fills in {dir}, {source} (the tests' own folder) and {examples} in a command.
inline Command expand(const Command& command, const TempDir& dir) {
  Command expanded;
  for (std::string word : command) {
    for (const auto& [field, value] : {std::pair<std::string, std::string>{"{dir}", dir.path()},
                                       {"{source}", OFFSETDB_SOURCE_DIR "/tests"},
                                       {"{examples}", OFFSETDB_SOURCE_DIR "/examples"}}) {
      for (std::size_t at = word.find(field); at != std::string::npos; at = word.find(field)) {
        word.replace(at, field.size(), value);
      }
    }
    expanded.push_back(word);
  }
  return expanded;
}

// Skips the test when a tool the commands run is missing, except under CI=true, where every
// tool is installed and a missing one fails it.
inline void require_tools(const std::vector<Command>& commands) {
  for (const Command& command : commands) {
    if (command[0].find('/') == std::string::npos && !find_on_path(command[0])) {
      const char* ci = std::getenv("CI");
      if (ci != nullptr && std::string(ci) == "true") {
        FAIL() << command[0] << " is not installed";
      }
      GTEST_SKIP() << command[0] << " is not installed";
    }
  }
}

inline bool lacks_tools(const std::vector<Command>& commands) {
  require_tools(commands);
  return ::testing::Test::IsSkipped() || ::testing::Test::HasFailure();
}

// Each byte of text lowered by its position: what the tools must produce from its listing.
inline std::string codes_of(const std::string& text) {
  std::string codes = text;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    codes[i] = static_cast<char>(static_cast<unsigned char>(codes[i]) - i);
  }
  return codes;
}

// Runs the commands in turn; each must succeed and say nothing.
inline void run_all(const TempDir& dir, const std::vector<Command>& commands) {
  for (const Command& command : commands) {
    const ToolRun run = run_tool(dir, expand(command, dir));
    ASSERT_EQ(run.exit_status, 0) << command[0] << ": " << run.output;
    ASSERT_EQ(run.output, "") << command[0];
  }
}

// The blank-separated words of list.
inline std::vector<std::string> words_of(std::string_view list) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = std::min(list.find(' ', at), list.size());
    if (end > at) {
      words.emplace_back(list.substr(at, end - at));
    }
    at = end + 1;
  }
  return words;
}

// A processor's tools here, from its tool record (src/targets/toolchain_rows.hpp): its C
// compiler, the harness that checks its calling convention, and how its programs run.
// Cross-built programs are static, so that qemu needs no library path.
struct Processor {
  std::string cpu;
  std::string compiler;
  std::string harness;           // tests/harness/NAME.S
  std::vector<std::string> run;  // before the program: qemu-user for another processor
  std::vector<std::string>
      cxx_flags;  // for g++ to compile as for the processor: its size_t, its char
  std::vector<std::vector<std::string>> drivers;  // the ways of building the driver
};

// The processors whose units a C driver calls here: those whose record names a compiler.
inline const std::vector<Processor>& known_processors() {
  static const std::vector<Processor> known = [] {
    std::vector<Processor> all;
    for (const ToolRecord& record : tool_records) {
      if (record.compiler.empty()) {
        continue;
      }
      Processor processor{std::string(row_of(record.cpu).name), std::string(record.compiler),
                          std::string(record.harness),          words_of(record.run),
                          words_of(record.cxx_flags),           {}};
      for (std::string_view ways = record.drivers;;) {
        const std::size_t end = std::min(ways.find('|'), ways.size());
        processor.drivers.push_back(words_of(ways.substr(0, end)));
        if (end == ways.size()) {
          break;
        }
        ways.remove_prefix(end + 1);
      }
      all.push_back(std::move(processor));
    }
    return all;
  }();
  return known;
}

// The tools of the processor called cpu, or null when the suite knows none.
inline const Processor* processor_named(std::string_view cpu) {
  for (const Processor& processor : known_processors()) {
    if (processor.cpu == cpu) {
      return &processor;
    }
  }
  return nullptr;
}

}  // namespace offsetdb::testing
