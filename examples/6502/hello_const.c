/* Prints the text in msg.s, a unit made by
     offsetdb --cpu=6502 -s ca65 --decoder --const -n msg -o msg.s msg.txt
   whose codes lie in RODATA, ROM in a cartridge's configuration.
   Build: cl65 -t sim6502 -o hello hello_const.c msg.s
   Run:   sim65 hello */
#include <stddef.h>
#include <stdio.h>

extern const signed char msg[];
extern const size_t msg_len;
void __fastcall__ msg_decode_to(char *text, const signed char *codes, size_t length);

static char text[64];

int main(void) {
  msg_decode_to(text, msg, msg_len);
  return fwrite(text, 1, msg_len, stdout) == msg_len ? 0 : 1;
}
