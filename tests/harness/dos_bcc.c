/* A DOS .COM program that calls the decoding routine of the C unit offsetdb wrote for the
   8086, labelled Msg, as bcc builds it, through checked_call (dos_bcc.s), which proves that the
   routine kept the registers bcc's convention keeps; then again on a copy of the codes at an
   odd address between guard bytes; writes the text to standard output and ends with
   dos_com.asm's statuses: 0, 1 (the write failed), 3 (a register changed), 4 (a byte outside
   the codes changed), 5 (the copy decoded otherwise), 6 (more codes than it has room for).
     bcc -ansi -Md -0 -o DRIVER.COM dos_bcc.c dos_bcc.s unit.c */
#include <stddef.h>
#include <string.h>
#include <unistd.h>

extern signed char Msg[];
extern const size_t Msg_len;
int checked_call(signed char *codes, size_t length);

#define GUARD 15
#define GUARD_BYTE 0x5a
#define ROOM_FOR 8192

static unsigned char block[GUARD + ROOM_FOR + GUARD + 2];

int main(void) {
  unsigned char *copy = block + GUARD;
  size_t i;
  if (Msg_len > ROOM_FOR) {
    return 6;
  }
  if (((size_t)copy & 1) == 0) {
    ++copy; /* an odd address, with a guard before it still */
  }
  memset(block, GUARD_BYTE, sizeof block);
  memcpy(copy, Msg, Msg_len);
  if (checked_call(Msg, Msg_len) != 0 || checked_call((signed char *)copy, Msg_len) != 0) {
    return 3;
  }
  for (i = 0; i < sizeof block; ++i) {
    if ((block + i < copy || block + i >= copy + Msg_len) && block[i] != GUARD_BYTE) {
      return 4;
    }
  }
  if (memcmp(copy, Msg, Msg_len) != 0) {
    return 5;
  }
  return write(1, Msg, Msg_len) == (int)Msg_len ? 0 : 1;
}
