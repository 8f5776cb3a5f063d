// Preloaded into the program by a test: the system's random source gives the same bytes every
// time, so that the test can take beforehand every name a run will try. The program asks the
// kernel for them through syscall(); every other system call it makes that way goes on to the
// C library's.
#include <dlfcn.h>

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <sys/syscall.h>
#include <sys/types.h>

extern "C" long syscall(long number, ...) {  // NOLINT(cert-dcl50-cpp): the C library's own form
  std::va_list list;
  va_start(list, number);
  if (number == SYS_getrandom) {
    void* buffer = va_arg(list, void*);
    const auto length = va_arg(list, std::size_t);
    va_end(list);
    std::memset(buffer, 'q', length);
    return static_cast<long>(length);
  }
  // Six arguments, as many as any system call takes; the kernel ignores those it does not.
  std::array<long, 6> arguments{};
  for (long& argument : arguments) {
    argument = va_arg(list, long);
  }
  va_end(list);
  using Syscall = long (*)(long, ...);
  static const auto next = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
  return next(number, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
              arguments[5]);
}
