/* Calls the routine of a --const unit offsetdb wrote for the AVR, labelled LABEL, through
   checked_call_to, which proves that the routine kept what avr-gcc's convention tells it to
   keep; decodes the codes from flash into a buffer between guard bytes it must not touch, at
   an odd address that crosses a page inside the text; and writes the text to USART0 in
   hexadecimal, 32 bytes a line, then "s NN", and sleeps with interrupts off, which ends
   simavr. It has no data of its own, so what is in RAM at start is the unit's length alone. */
#include <stddef.h>

#include <avr/pgmspace.h>

#include "decoder_driver_avr.h"

typedef void routine(char* text, const signed char* codes, size_t length);

extern const signed char LABEL[] PROGMEM;
extern const size_t NAME(LABEL, _len);
void NAME(LABEL, _decode_to)(char* text, const signed char* codes, size_t length);

unsigned char checked_call_to(routine* decode_to, char* text, const signed char* codes,
                              size_t length);

enum { guard = 15, guard_byte = 0x5a, room = 5000 };

static unsigned char block[room + 2 * guard + 256];

static unsigned char check(size_t length, size_t at) {
  size_t i;
  if (length > room) {
    return 2;
  }
  for (i = 0; i < sizeof block; ++i) {
    block[i] = guard_byte;
  }
  if (checked_call_to(NAME(LABEL, _decode_to), (char*)block + at, LABEL, length) != 0) {
    return 3;
  }
  for (i = 0; i < sizeof block; ++i) {
    if ((i < at || i >= at + length) && block[i] != guard_byte) {
      return 4;
    }
  }
  return 0;
}

int main(void) {
  const size_t length = NAME(LABEL, _len);
  /* An odd address 15 bytes before a page's end, so that a page ends inside the text. */
  const size_t at = guard + (0xf1 - ((size_t)(block + guard) & 0xff)) % 256;
  const unsigned char status = check(length, at);
  report(block + at, length, status);
  return 0;
}
