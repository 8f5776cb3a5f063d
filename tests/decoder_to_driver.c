/* Calls the routine of a unit offsetdb wrote with --decoder --const, labelled LABEL, through
   checked_call, which proves that the routine kept the registers its convention tells it to
   keep, three times: from the read-only codes into a buffer at an odd address between guard
   bytes it must not touch; from a writable copy of the codes that ends where readable memory
   ends, so that a read past the last code kills the program; and onto that copy itself. The
   copy must come back unchanged from the second, and every text must be the same. Writes the
   text to standard output. Given "write", it stores to LABEL[0] instead, which must kill it
   (status 139: SIGSEGV on Linux, an access violation on writing under Windows).
   MICROSOFT_X64 calls a MASM unit's routine; DECORATED finds a unit's names under the leading
   underscore of 32-bit Windows. Built for 64-bit Windows (MinGW-w64, run under wine), it calls
   the System V harness of Microsoft x64 routines, microsoft_x64.S, as such. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#define JOIN(a, b) a##b
#define NAME(label, suffix) JOIN(label, suffix)
#define QUOTED(name) #name
#define STRING(name) QUOTED(name)

#ifdef MICROSOFT_X64
#define CALLING_CONVENTION __attribute__((ms_abi))
#else
#define CALLING_CONVENTION
#endif

#ifdef DECORATED
#define SYMBOL(suffix) __asm__("_" STRING(LABEL) suffix)
#else
#define SYMBOL(suffix)
#endif

typedef void CALLING_CONVENTION routine(char *text, const signed char *codes, size_t length);

extern const signed char LABEL[] SYMBOL("");
extern const size_t NAME(LABEL, _len) SYMBOL("_len");
routine NAME(LABEL, _decode_to) SYMBOL("_decode_to");

#ifdef _WIN32
#define HARNESS_CONVENTION __attribute__((sysv_abi))
#else
#define HARNESS_CONVENTION
#endif

int HARNESS_CONVENTION checked_call(routine *decode, char *text, const signed char *codes,
                                    size_t length);

enum { guard = 15, guard_byte = 0x5a };

/* True when the bytes from..to, but for the length at at, are all guard bytes. */
static int guarded(const unsigned char *from, const unsigned char *to, const void *at,
                   size_t length) {
  const unsigned char *p;
  for (p = from; p < to; ++p) {
    if ((p < (const unsigned char *)at || p >= (const unsigned char *)at + length) &&
        *p != guard_byte) {
      return 0;
    }
  }
  return 1;
}

/* Pages of memory that can be read and written, followed by one that cannot be touched. */
static unsigned char *fenced(size_t readable, size_t page) {
#ifdef _WIN32
  DWORD old;
  unsigned char *mapped = VirtualAlloc(NULL, readable + page, MEM_COMMIT | MEM_RESERVE,
                                       PAGE_READWRITE);
  return mapped != NULL && VirtualProtect(mapped + readable, page, PAGE_NOACCESS, &old) ? mapped
                                                                                        : NULL;
#else
  unsigned char *mapped = mmap(NULL, readable + page, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return mapped != MAP_FAILED && mprotect(mapped + readable, page, PROT_NONE) == 0 ? mapped
                                                                                   : NULL;
#endif
}

#ifdef _WIN32
/* Ends the program with status 139, as SIGSEGV ends it on Linux, when it wrote where it may
   not: without it, wine starts its debugger, whose status varies. */
static LONG WINAPI ended_by_a_write(EXCEPTION_POINTERS *exception) {
  const EXCEPTION_RECORD *record = exception->ExceptionRecord;
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters > 0 &&
      record->ExceptionInformation[0] == 1) {
    ExitProcess(139);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}
#endif

int main(int argc, char **argv) {
  const size_t length = NAME(LABEL, _len);
#ifdef _WIN32
  SYSTEM_INFO system;
  size_t page;
  GetSystemInfo(&system);
  page = system.dwPageSize;
#else
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
#endif
  const size_t readable = (length + guard + page) / page * page;
  const size_t span = length + 2 * guard + 1;
  unsigned char *block = malloc(2 * span);
  unsigned char *mapped;
  char *text, *again;
  signed char *copy;
  if (argc > 1 && strcmp(argv[1], "write") == 0) {
#ifdef _WIN32
    SetUnhandledExceptionFilter(ended_by_a_write);
#endif
    ((volatile signed char *)LABEL)[0] = 1;
    return 0; /* not killed: the codes were writable */
  }
  mapped = fenced(readable, page);
  if (block == NULL || mapped == NULL) {
    return 2;
  }
  memset(block, guard_byte, 2 * span);
  memset(mapped, guard_byte, readable);
  text = (char *)block + guard; /* malloc's alignment, plus an odd guard */
  again = text + span;
  copy = (signed char *)mapped + readable - length;
  memcpy(copy, LABEL, length);
  if (checked_call(NAME(LABEL, _decode_to), text, LABEL, length) != 0 ||
      checked_call(NAME(LABEL, _decode_to), again, copy, length) != 0) {
    fputs("the routine changed a register it must keep\n", stderr);
    return 3;
  }
  if (!guarded(block, block + span, text, length) ||
      !guarded(block + span, block + 2 * span, again, length)) {
    fputs("the routine wrote outside the text\n", stderr);
    return 4;
  }
  if (memcmp(copy, LABEL, length) != 0) {
    fputs("the routine changed the codes\n", stderr);
    return 5;
  }
  if (memcmp(again, text, length) != 0) {
    fputs("the copy of the codes decoded otherwise\n", stderr);
    return 6;
  }
  if (checked_call(NAME(LABEL, _decode_to), (char *)copy, copy, length) != 0) {
    fputs("the routine changed a register it must keep, decoding the codes in place\n", stderr);
    return 3;
  }
  if (!guarded(mapped, mapped + readable, copy, length) || memcmp(copy, text, length) != 0) {
    fputs("the codes decoded in place otherwise\n", stderr);
    return 7;
  }
#ifdef _WIN32
  if (_setmode(_fileno(stdout), _O_BINARY) == -1) { /* no CR before each LF */
    return 1;
  }
#endif
  return fwrite(text, 1, length, stdout) == length ? 0 : 1;
}
