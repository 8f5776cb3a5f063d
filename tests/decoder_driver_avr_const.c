/* Calls the routine of a --const unit offsetdb wrote for the AVR, labelled LABEL, through
   checked_call_to, which proves that the routine kept what avr-gcc's convention tells it to
   keep; decodes the codes from flash into a buffer between guard bytes it must not touch, at
   an odd address that crosses a page inside the text; and writes the text to USART0 in
   hexadecimal, 32 bytes a line, then "s NN", and sleeps with interrupts off, which ends
   simavr. It has no data of its own, so what is in RAM at start is the unit's length alone. */
#include <stddef.h>

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>

#define JOIN(a, b) a##b
#define NAME(label, suffix) JOIN(label, suffix)

typedef void routine(char* text, const signed char* codes, size_t length);

extern const signed char LABEL[] PROGMEM;
extern const size_t NAME(LABEL, _len);
void NAME(LABEL, _decode_to)(char* text, const signed char* codes, size_t length);

unsigned char checked_call_to(routine* decode_to, char* text, const signed char* codes,
                              size_t length);

enum { guard = 15, guard_byte = 0x5a, room = 5000 };

static unsigned char block[room + 2 * guard + 256];

static void put(char c) {
  while (!(UCSR0A & (1 << UDRE0))) {
  }
  UDR0 = c;
}

static void put_digit(unsigned char digit) {
  put((char)(digit < 10 ? '0' + digit : 'a' - 10 + digit));
}

static void put_hex(unsigned char byte) {
  put_digit(byte >> 4);
  put_digit(byte & 15);
}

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
  size_t i;
  UCSR0B = 1 << TXEN0;
  for (i = 0; i < length; ++i) {
    put_hex(block[at + i]);
    if (i % 32 == 31 || i + 1 == length) {
      put('\n');
    }
  }
  put('s');
  put(' ');
  put_hex(status);
  put('\n');
  cli();
  sleep_mode();
  return 0;
}
