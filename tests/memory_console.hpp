// A console over in-memory files, for driving the program's parts in-process.
#pragma once

#include <string_view>

#include "common/console.hpp"
#include "test_files.hpp"

namespace offsetdb::testing {

/// What is typed, the screen, and the console between them.
struct MemoryConsole {
  /// A console whose keyboard holds typed.
  explicit MemoryConsole(std::string_view typed = {})
      : keyboard(typed), output(screen.fd()), input(keyboard.fd(), output) {}

  MemoryFile keyboard;
  MemoryFile screen;
  ConsoleOutput output;
  ConsoleInput input;
};

}  // namespace offsetdb::testing
