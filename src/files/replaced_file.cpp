// File replacement, over the descriptor layer's primitives.
#include "files/replaced_file.hpp"

namespace offsetdb {

ReplacedFile::~ReplacedFile() {
  abandon_replacement(replacement_);  // a no-op once committed
}

int ReplacedFile::open(const char* target, int guarded_fd) noexcept {
  replacement_.guarded_fd = guarded_fd;
  return begin_replacement(target, replacement_);
}

int ReplacedFile::commit() noexcept {
  return finish_replacement(replacement_);
}

}  // namespace offsetdb
