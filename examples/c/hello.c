/* Prints the text in msg.c, a unit made by
     offsetdb -s c --decoder -n msg -o msg.c msg.txt
   Build: cc -o hello hello.c msg.c
   Run:   ./hello */
#include <stddef.h>
#include <stdio.h>

extern signed char msg[];
extern const size_t msg_len;
void msg_decode(signed char *codes, size_t length);

int main(void) {
  msg_decode(msg, msg_len);
  return fwrite(msg, 1, msg_len, stdout) == msg_len ? 0 : 1;
}
