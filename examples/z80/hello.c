/* Decodes the text in msg.s, a unit made by
     offsetdb --cpu=z80 -s sdas --decoder -n msg -o msg.s msg.txt
   and halts; msg, the program's first byte of RAM, then holds the text.
   Build: sdasz80 -o msg.rel msg.s &&
          sdcc -mz80 --code-loc 0x200 --data-loc 0x8000 hello.c msg.rel
   Run:   sz80 -C hello.cmd, where hello.cmd reads
            file "hello.ihx"
            run
            dump /h rom 0x8000 0x800d 16
            quit */
#include <stddef.h>

extern signed char msg[];
extern const size_t msg_len;
void msg_decode(signed char *codes, size_t length);

int main(void) {
  msg_decode(msg, msg_len);
  return 0;
}
