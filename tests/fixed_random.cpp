// Preloaded into the program by a test: the system's random source gives the same bytes every
// time, so that the test can take beforehand every name a run will try.
#include <cstddef>
#include <cstring>
#include <sys/types.h>

extern "C" ssize_t getrandom(void* buffer, std::size_t length, unsigned int /*flags*/) {
  std::memset(buffer, 'q', length);
  return static_cast<ssize_t>(length);
}
