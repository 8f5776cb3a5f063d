// Replacing a file with bytes held in memory.
#include "files/replaced_file.hpp"

namespace offsetdb {

int replace_file(const char* target, const char* data, std::size_t size) noexcept {
  ReplacedFile file;
  int error = file.open(target);
  if (error == 0) {
    error = write_all(file.fd(), data, size);
  }
  return error != 0 ? error : file.commit();
}

}  // namespace offsetdb
