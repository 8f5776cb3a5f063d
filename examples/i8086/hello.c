/* Prints the text in msg.c, a unit made by
     offsetdb --cpu=i8086 -s c --decoder -n msg -o msg.c msg.txt
   Build: bcc -ansi -Md -0 -o hello.com hello.c msg.c
   Run:   dosbox hello.com */
#include <stddef.h>
#include <unistd.h>

extern signed char msg[];
extern const size_t msg_len;
void msg_decode(signed char *codes, size_t length);

int main(void) {
  msg_decode(msg, msg_len);
  return write(1, msg, msg_len) == (int)msg_len ? 0 : 1;
}
