// Helpers for every test, on every platform: temporary directories, whole files, in-memory
// files for driving the console in-process, and random bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace offsetdb::testing {

/// A fresh directory of its own, removed with its content when the test is done.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  /// The directory's path.
  [[nodiscard]] const std::string& path() const { return path_; }

  /// The path of name inside the directory.
  [[nodiscard]] std::string file(std::string_view name) const;

 private:
  std::string path_;
};

/// Makes a fresh temporary directory the current one for the life of the object.
class InTempDir {
 public:
  InTempDir();
  InTempDir(const InTempDir&) = delete;
  InTempDir& operator=(const InTempDir&) = delete;
  ~InTempDir();

  /// The directory.
  [[nodiscard]] const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string previous_;
};

/// Bytes of every value, drawn from a fixed seed.
std::string random_bytes(std::size_t count, unsigned seed);

/// The whole content of a regular file, or nothing when there is none to read.
std::optional<std::string> read_file(const std::string& path);

/// Creates or replaces a file with the given content.
void write_file(const std::string& path, std::string_view content);

/// An anonymous temporary file, for driving the console in-process.
class MemoryFile {
 public:
  /// A file holding content, read from its start.
  explicit MemoryFile(std::string_view content = {});
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile();

  /// The descriptor.
  [[nodiscard]] int fd() const { return fd_; }

  /// Everything the file holds.
  [[nodiscard]] std::string content() const;

  /// The bytes from the current offset to the end, which a later reader would get.
  [[nodiscard]] std::string rest() const;

 private:
  std::FILE* stream_;  // a temporary file, removed when it is closed
  int fd_;
};

}  // namespace offsetdb::testing
