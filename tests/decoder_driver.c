/* Calls the decoding routine of a unit offsetdb wrote with --decoder, labelled LABEL, through
   checked_call, which proves that the routine kept the registers its convention tells it to
   keep; decodes a copy of the codes at an odd address too, between guard bytes it must not
   touch; and writes the decoded bytes to standard output. MICROSOFT_X64 calls a MASM unit's
   routine; DECORATED finds a unit's names under the leading underscore of 32-bit Windows. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define JOIN(a, b) a##b
#define NAME(label, suffix) JOIN(label, suffix)
#define TEXT(name) #name
#define STRING(name) TEXT(name)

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

typedef void CALLING_CONVENTION routine(signed char *codes, size_t length);

extern signed char LABEL[] SYMBOL("");
extern const size_t NAME(LABEL, _len) SYMBOL("_len");
routine NAME(LABEL, _decode) SYMBOL("_decode");

int checked_call(routine *decode, signed char *codes, size_t length);

enum { guard = 15, guard_byte = 0x5a };

int main(void) {
  const size_t length = NAME(LABEL, _len);
  unsigned char *block = malloc(length + 2 * guard + 1);
  if (block == NULL) {
    return 2;
  }
  memset(block, guard_byte, length + 2 * guard + 1);
  signed char *copy = (signed char *)block + guard; /* malloc's alignment, plus an odd guard */
  memcpy(copy, LABEL, length);
  if (checked_call(NAME(LABEL, _decode), LABEL, length) != 0 ||
      checked_call(NAME(LABEL, _decode), copy, length) != 0) {
    fputs("the routine changed a register it must keep\n", stderr);
    return 3;
  }
  for (size_t i = 0; i < length + 2 * guard + 1; ++i) {
    if ((i < guard || i >= guard + length) && block[i] != guard_byte) {
      fputs("the routine wrote outside the codes\n", stderr);
      return 4;
    }
  }
  if (memcmp(copy, LABEL, length) != 0) {
    fputs("the copy at an odd address decoded otherwise\n", stderr);
    return 5;
  }
  free(block);
  return fwrite(LABEL, 1, length, stdout) == length ? 0 : 1;
}
