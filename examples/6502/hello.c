/* Prints the text in msg.s, a unit made by
     offsetdb --cpu=6502 -s ca65 --decoder -n msg -o msg.s msg.txt
   Build: cl65 -t sim6502 -o hello hello.c msg.s
   Run:   sim65 hello */
#include <stddef.h>
#include <stdio.h>

extern signed char msg[];
extern const size_t msg_len;
void __fastcall__ msg_decode(signed char *codes, size_t length);

int main(void) {
  msg_decode(msg, msg_len);
  return fwrite(msg, 1, msg_len, stdout) == msg_len ? 0 : 1;
}
