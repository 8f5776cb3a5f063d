/* Prints the text in msg.c, a unit made by
     offsetdb -s c --decoder --const -n msg -o msg.c msg.txt
   whose codes lie in read-only memory: msg_decode_to writes the text into a buffer.
   Build: cc -o hello hello_const.c msg.c
   Run:   ./hello */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

extern const signed char msg[];
extern const size_t msg_len;
void msg_decode_to(char *text, const signed char *codes, size_t length);

int main(void) {
  char *text = malloc(msg_len + 1); /* + 1: malloc(0) may give nothing */
  int written;
  if (text == NULL) {
    return 1;
  }
  msg_decode_to(text, msg, msg_len);
  written = fwrite(text, 1, msg_len, stdout) == msg_len;
  free(text);
  return written ? 0 : 1;
}
