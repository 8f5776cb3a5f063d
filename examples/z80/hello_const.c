/* Decodes the text in msg.s, a unit made by
     offsetdb --cpu=z80 -s sdas --decoder --const -n msg -o msg.s msg.txt
   whose codes lie in _CODE, with the program, into text, the program's first byte of RAM,
   and halts.
   Build: sdasz80 -o msg.rel msg.s &&
          sdcc -mz80 --code-loc 0x200 --data-loc 0x8000 hello_const.c msg.rel
   Run:   sz80 -C hello.cmd, where hello.cmd reads
            file "hello_const.ihx"
            run
            dump /h rom 0x8000 0x800d 16
            quit */
#include <stddef.h>

extern const signed char msg[];
extern const size_t msg_len;
void msg_decode_to(char *text, const signed char *codes, size_t length);

char text[64];

int main(void) {
  msg_decode_to(text, msg, msg_len);
  return 0;
}
