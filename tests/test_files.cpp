// Helpers for every test, with the standard library and the C library's descriptors only, so
// that they build for Windows too.
#include "test_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace offsetdb::testing {
namespace {

// Gives tests throwaway directories, whole-file reads and writes, repeatable bytes and temporary
// files reached through a descriptor. An InTempDir holds a TempDir, and its destructor goes back
// to the previous directory before the member removes the temporary one. MemoryFile reads itself
// back through read_from, which restores the offset, so looking at the content doesn't disturb
// code using the same descriptor. Failed setup throws, while read_file returns nothing.
[[noreturn]] void fail_with_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The bytes of fd from offset to its end, leaving its offset where it was.
std::string read_from(int fd, long offset) {
  const long kept = lseek(fd, 0, SEEK_CUR);
  if (kept < 0 || lseek(fd, offset, SEEK_SET) < 0) {
    fail_with_errno("lseek");
  }
  std::string content;
  char chunk[65536];
  for (;;) {
    const auto got = read(fd, chunk, sizeof chunk);
    if (got < 0) {
      fail_with_errno("read");
    }
    if (got == 0) {
      break;
    }
    content.append(chunk, static_cast<std::size_t>(got));
  }
  if (lseek(fd, kept, SEEK_SET) < 0) {
    fail_with_errno("lseek");
  }
  return content;
}

}  // namespace

TempDir::TempDir() {
  std::random_device entropy;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name is taken, so only a directory made by this very
  // call is adopted and later removed. Other errors throw at once instead of using up the
  // attempts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("offsetdb-test-" + std::to_string(entropy()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no fresh temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

InTempDir::InTempDir() : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir_.path());
}

InTempDir::~InTempDir() {
  std::error_code error;
  std::filesystem::current_path(previous_, error);
  if (error) {
    std::abort();  // later tests would run in a removed directory
  }
}

std::string random_bytes(std::size_t count, unsigned seed) {
  std::mt19937 draw(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) {
    // Keeps the low 8 bits of a draw, so 0x1234ABCD gives the byte 0xCD. The standard fixes this
    // generator's sequence, so a seed gives the same bytes on every platform.
    byte = static_cast<char>(draw());
  }
  return bytes;
}

std::optional<std::string> read_file(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return std::nullopt;  // not a FIFO either, which would block the test
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void write_file(const std::string& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the buffer, so a failure that shows only then, such as a full disk, is still
  // caught by the check below.
  file.close();
  if (!file) {
    throw std::runtime_error("cannot write " + path);
  }
}

MemoryFile::MemoryFile(std::string_view content) : stream_(std::tmpfile()) {
  fd_ = stream_ != nullptr ? fileno(stream_) : -1;
  // The content bypasses the stream's buffer, and the rewind lets the first reader of fd_ start at
  // byte 0.
  if (fd_ < 0 ||
      write(fd_, content.data(), static_cast<unsigned>(content.size())) !=
          static_cast<long>(content.size()) ||
      lseek(fd_, 0, SEEK_SET) != 0) {
    fail_with_errno("tmpfile");
  }
}

MemoryFile::~MemoryFile() {
  std::fclose(stream_);
}

std::string MemoryFile::content() const {
  return read_from(fd_, 0);
}

std::string MemoryFile::rest() const {
  // Moving by 0 only reports the offset: after 2 bytes of "Hello" are read, this returns "llo".
  return read_from(fd_, lseek(fd_, 0, SEEK_CUR));
}

}  // namespace offsetdb::testing
