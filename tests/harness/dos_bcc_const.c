/* A DOS .COM program that calls the routine of the --const C unit offsetdb wrote for the 8086,
   labelled Msg, as bcc builds it, through checked_call_to (dos_bcc_const.s), which proves that
   the routine kept the registers bcc's convention keeps; decodes the codes into a buffer at an
   odd address between guard bytes, checks the codes unchanged, then decodes a copy of them onto
   itself; writes the text to standard output and ends with dos_com_const.asm's statuses: 0, 1
   (the write failed), 2 (the codes changed), 3 (a register changed), 4 (a byte outside the text
   changed), 5 (the copy decoded otherwise), 6 (more codes than it has room for).
     bcc -ansi -Md -0 -o DRIVER.COM dos_bcc_const.c dos_bcc_const.s unit.c */
#include <stddef.h>
#include <string.h>
#include <unistd.h>

extern const signed char Msg[];
extern const size_t Msg_len;
int checked_call_to(char* text, const signed char* codes, size_t length);

#define GUARD 15
#define GUARD_BYTE 0x5a
#define ROOM_FOR 8192

static unsigned char block[GUARD + ROOM_FOR + GUARD + 2];
static unsigned char copy[ROOM_FOR];

int main(void) {
  unsigned char* text = block + GUARD;
  size_t i;
  if (Msg_len > ROOM_FOR) {
    return 6;
  }
  if (((size_t)text & 1) == 0) {
    ++text; /* an odd address, with a guard before it still */
  }
  memset(block, GUARD_BYTE, sizeof block);
  memcpy(copy, Msg, Msg_len);
  if (checked_call_to((char*)text, Msg, Msg_len) != 0) {
    return 3;
  }
  for (i = 0; i < sizeof block; ++i) {
    if ((block + i < text || block + i >= text + Msg_len) && block[i] != GUARD_BYTE) {
      return 4;
    }
  }
  if (memcmp(copy, Msg, Msg_len) != 0) {
    return 2;
  }
  if (checked_call_to((char*)copy, (const signed char*)copy, Msg_len) != 0) {
    return 3;
  }
  if (memcmp(copy, text, Msg_len) != 0) {
    return 5;
  }
  return write(1, text, Msg_len) == (int)Msg_len ? 0 : 1;
}
