/* Calls the decoding routine of a unit offsetdb wrote for the 6502, labelled LABEL, through
   checked_call, which proves that the routine kept what cc65's convention tells it to keep;
   decodes a copy of the codes between guard bytes it must not touch, at an address that
   crosses a page inside the codes; and writes the decoded bytes to standard output, which
   sim65 passes through. C89, as cc65 is. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define JOIN(a, b) a##b
#define NAME(label, suffix) JOIN(label, suffix)

typedef void __fastcall__ routine(signed char *codes, size_t length);

extern signed char LABEL[];
extern const size_t NAME(LABEL, _len);
routine NAME(LABEL, _decode);

unsigned char __fastcall__ checked_call(routine *decode, signed char *codes, size_t length);

enum { guard = 15, guard_byte = 0x5a };

int main(void) {
  const size_t length = NAME(LABEL, _len);
  unsigned char *block = malloc(length + 2 * guard + 256);
  size_t at, i;
  if (block == NULL) {
    return 2;
  }
  memset(block, guard_byte, length + 2 * guard + 256);
  /* An odd address 15 bytes before a page's end, so that a page ends inside the codes. */
  at = guard + (0xf1 - ((size_t)(block + guard) & 0xff)) % 256;
  memcpy(block + at, LABEL, length);
  if (checked_call(NAME(LABEL, _decode), LABEL, length) != 0 ||
      checked_call(NAME(LABEL, _decode), (signed char *)block + at, length) != 0) {
    fputs("the routine changed what it must keep\n", stderr);
    return 3;
  }
  for (i = 0; i < length + 2 * guard + 256; ++i) {
    if ((i < at || i >= at + length) && block[i] != guard_byte) {
      fputs("the routine wrote outside the codes\n", stderr);
      return 4;
    }
  }
  if (memcmp(block + at, LABEL, length) != 0) {
    fputs("the copy decoded otherwise\n", stderr);
    return 5;
  }
  free(block);
  return fwrite(LABEL, 1, length, stdout) == length ? 0 : 1;
}
