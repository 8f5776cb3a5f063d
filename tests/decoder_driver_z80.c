/* Calls the decoding routine of a unit offsetdb wrote for the Z80, labelled LABEL, through
   checked_call, which proves that the routine kept IX, IY and the stack pointer; decodes a
   copy of the codes between guard bytes it must not touch, at an address that crosses a page
   inside the codes; leaves the decoded text in LABEL and its verdict in status, and halts.
   Its only data is zeroed at start, so every code in RAM came there from the unit. */
#include <stddef.h>
#include <string.h>

#define JOIN(a, b) a##b
#define NAME(label, suffix) JOIN(label, suffix)

typedef void routine(signed char *codes, size_t length);

extern signed char LABEL[];
extern const size_t NAME(LABEL, _len);
void NAME(LABEL, _decode)(signed char *codes, size_t length);

extern routine *checked_routine;
unsigned char checked_call(signed char *codes, size_t length);

enum { guard = 15, guard_byte = 0x5a, room = 4096 };

unsigned char status; /* 0x11 until main has run, then 0 or what went wrong */
unsigned char block[room + 2 * guard + 256];

static unsigned char check(void) {
  const size_t length = NAME(LABEL, _len);
  size_t at, i;
  if (length > room) {
    return 2;
  }
  memset(block, guard_byte, sizeof block);
  /* An odd address 15 bytes before a page's end, so that a page ends inside the codes. */
  at = guard + (0xf1 - ((size_t)(block + guard) & 0xff)) % 256;
  memcpy(block + at, LABEL, length);
  checked_routine = NAME(LABEL, _decode);
  if (checked_call(LABEL, length) != 0 || checked_call((signed char *)block + at, length) != 0) {
    return 3;
  }
  for (i = 0; i < sizeof block; ++i) {
    if ((i < at || i >= at + length) && block[i] != guard_byte) {
      return 4;
    }
  }
  return memcmp(block + at, LABEL, length) != 0 ? 5 : 0;
}

int main(void) {
  status = 0x11;
  status = check();
  return 0;
}
