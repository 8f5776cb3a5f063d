/* Calls the decoding routine of a unit offsetdb wrote for the 6502, labelled LABEL, through
   checked_call, which proves that the routine kept what cc65's convention tells it to keep;
   decodes a copy of the codes between guard bytes it must not touch, at an address that
   crosses a page inside the codes; and writes the decoded bytes to standard output, which
   sim65 passes through. C89, as cc65 is.
   Built with -DCONST, it calls the routine of a --const unit through checked_call_to, which
   proves that the routine kept what cc65's convention tells it to keep and popped both
   addresses; decodes the codes into a buffer between guard bytes it must not touch, at an odd
   address that crosses a page inside the text; checks the codes unchanged, then decodes a copy
   of them onto itself, which must give the same text; and writes the text to standard output. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define JOIN(a, b) a##b
#define NAME(label, suffix) JOIN(label, suffix)

#ifdef CONST
typedef void __fastcall__ routine(char* text, const signed char* codes, size_t length);

extern const signed char LABEL[];
extern const size_t NAME(LABEL, _len);
routine NAME(LABEL, _decode_to);

unsigned char __fastcall__ checked_call_to(routine* decode_to, char* text, const signed char* codes,
                                           size_t length);
#else
typedef void __fastcall__ routine(signed char *codes, size_t length);

extern signed char LABEL[];
extern const size_t NAME(LABEL, _len);
routine NAME(LABEL, _decode);

unsigned char __fastcall__ checked_call(routine *decode, signed char *codes, size_t length);
#endif

enum { guard = 15, guard_byte = 0x5a };

int main(void) {
  const size_t length = NAME(LABEL, _len);
  unsigned char *block = malloc(length + 2 * guard + 256);
#ifdef CONST
  unsigned char* copy = malloc(length + 1);
#endif
  size_t at, i;
#ifdef CONST
  if (block == NULL || copy == NULL) {
#else
  if (block == NULL) {
#endif
    return 2;
  }
  memset(block, guard_byte, length + 2 * guard + 256);
  /* An odd address 15 bytes before a page's end, so that a page ends inside the codes or the
     text. */
  at = guard + (0xf1 - ((size_t)(block + guard) & 0xff)) % 256;
#ifdef CONST
  memcpy(copy, LABEL, length);
  if (checked_call_to(NAME(LABEL, _decode_to), (char*)block + at, LABEL, length) != 0) {
#else
  memcpy(block + at, LABEL, length);
  if (checked_call(NAME(LABEL, _decode), LABEL, length) != 0 ||
      checked_call(NAME(LABEL, _decode), (signed char *)block + at, length) != 0) {
#endif
    fputs("the routine changed what it must keep\n", stderr);
    return 3;
  }
  for (i = 0; i < length + 2 * guard + 256; ++i) {
    if ((i < at || i >= at + length) && block[i] != guard_byte) {
#ifdef CONST
      fputs("the routine wrote outside the text\n", stderr);
#else
      fputs("the routine wrote outside the codes\n", stderr);
#endif
      return 4;
    }
  }
#ifdef CONST
  if (memcmp(copy, LABEL, length) != 0) {
    fputs("the routine changed the codes\n", stderr);
    return 6;
  }
  if (checked_call_to(NAME(LABEL, _decode_to), (char*)copy, (const signed char*)copy, length) !=
      0) {
    fputs("the routine changed what it must keep\n", stderr);
    return 3;
  }
  if (memcmp(block + at, copy, length) != 0) {
    fputs("the copy decoded onto itself otherwise\n", stderr);
    return 5;
  }
  return fwrite(block + at, 1, length, stdout) == length ? 0 : 1;
#else
  if (memcmp(block + at, LABEL, length) != 0) {
    fputs("the copy decoded otherwise\n", stderr);
    return 5;
  }
  free(block);
  return fwrite(LABEL, 1, length, stdout) == length ? 0 : 1;
#endif
}
