/* What the AVR drivers share: the routine's names and the report on USART0 that ends a run. */
#ifndef DECODER_DRIVER_AVR_H
#define DECODER_DRIVER_AVR_H

#include <stddef.h>

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

#define JOIN(a, b) a##b
#define NAME(label, suffix) JOIN(label, suffix)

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

/* Writes the text in hexadecimal, 32 bytes a line, then "s NN", and sleeps with interrupts
   off, which ends simavr. */
static void report(const unsigned char* text, size_t length, unsigned char status) {
  size_t i;
  UCSR0B = 1 << TXEN0;
  for (i = 0; i < length; ++i) {
    put_hex(text[i]);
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
}

#endif
