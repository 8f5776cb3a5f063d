/* Calls the decoding routine of a unit offsetdb wrote for the AVR, labelled LABEL, through
   checked_call, which proves that the routine kept what avr-gcc's convention tells it to
   keep; decodes a copy of the codes between guard bytes it must not touch, at an address that
   crosses a page inside the codes; and writes the decoded text to USART0 in hexadecimal, 32
   bytes a line, then "status N", and sleeps with interrupts off, which ends simavr. It has no
   data of its own, so the codes are in RAM only if the unit asks avr-libc to copy them. */
#include "decoder_driver_avr.h"

#include <stddef.h>
#include <string.h>

typedef void routine(signed char* codes, size_t length);

extern signed char LABEL[];
extern const size_t NAME(LABEL, _len);
void NAME(LABEL, _decode)(signed char* codes, size_t length);

unsigned char checked_call(routine* decode, signed char* codes, size_t length);

enum { guard = 15, guard_byte = 0x5a, room = 2048 };

static unsigned char block[room + 2 * guard + 256];

static unsigned char check(size_t length) {
  size_t at, i;
  if (length > room) {
    return 2;
  }
  memset(block, guard_byte, sizeof block);
  /* An odd address 15 bytes before a page's end, so that a page ends inside the codes. */
  at = guard + (0xf1 - ((size_t)(block + guard) & 0xff)) % 256;
  memcpy(block + at, LABEL, length);
  if (checked_call(NAME(LABEL, _decode), LABEL, length) != 0 ||
      checked_call(NAME(LABEL, _decode), (signed char*)block + at, length) != 0) {
    return 3;
  }
  for (i = 0; i < sizeof block; ++i) {
    if ((i < at || i >= at + length) && block[i] != guard_byte) {
      return 4;
    }
  }
  return memcmp(block + at, LABEL, length) != 0 ? 5 : 0;
}

int main(void) {
  const size_t length = NAME(LABEL, _len);
  const unsigned char status = check(length);
  report((const unsigned char*)LABEL, length, status);
  return 0;
}
