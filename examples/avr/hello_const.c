/* Writes the text in msg.s, a unit made by
     offsetdb --cpu=avr -s gas --decoder --const -n msg -o msg.s msg.txt
   whose codes lie in flash, to USART0 and a line feed after it, then sleeps, which ends
   simavr.
   Build: avr-gcc -mmcu=atmega2560 -Os -o hello.elf hello_const.c msg.s
   Run:   simavr -m atmega2560 -f 16000000 hello.elf */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>
#include <stddef.h>

extern const signed char msg[] PROGMEM;
extern const size_t msg_len;
void msg_decode_to(char *text, const signed char *codes, size_t length);

static char text[64];

static void put(unsigned char byte) {
  while (!(UCSR0A & (1 << UDRE0))) {
  }
  UDR0 = byte;
}

int main(void) {
  size_t i;
  msg_decode_to(text, msg, msg_len);
  UCSR0B = 1 << TXEN0;
  for (i = 0; i < msg_len; ++i) {
    put((unsigned char)text[i]);
  }
  put('\n');
  cli();
  sleep_mode();
  return 0;
}
