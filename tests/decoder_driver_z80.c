/* Calls the decoding routine of a unit offsetdb wrote for the Z80, labelled LABEL, through
   checked_call, which proves that the routine kept IX, IY and the stack pointer; decodes a
   copy of the codes between guard bytes it must not touch, at an address that crosses a page
   inside the codes; leaves the decoded text in LABEL and its verdict in status, and halts.
   Its only data is zeroed at start, so every code in RAM came there from the unit.
   Built with -DCONST, it calls the routine of a --const unit through checked_call_to, which
   proves that the routine kept IX, IY and removed its length from the stack; decodes the codes
   into a buffer between guard bytes it must not touch, at an odd address that crosses a page
   inside the text; checks the codes unchanged, then decodes a copy of them onto itself, which
   must give the same text; leaves that text in copy and its verdict in status, and halts. Its
   only data is zeroed at start, so nothing is copied to RAM then. */
#include <stddef.h>
#include <string.h>

#define JOIN(a, b) a##b
#define NAME(label, suffix) JOIN(label, suffix)

#ifdef CONST
typedef void routine(char* text, const signed char* codes, size_t length);

extern const signed char LABEL[];
extern const size_t NAME(LABEL, _len);
void NAME(LABEL, _decode_to)(char* text, const signed char* codes, size_t length);

extern routine* checked_routine;
unsigned char checked_call_to(char* text, const signed char* codes, size_t length);

enum { guard = 15, guard_byte = 0x5a, room = 8192 };
#else
typedef void routine(signed char *codes, size_t length);

extern signed char LABEL[];
extern const size_t NAME(LABEL, _len);
void NAME(LABEL, _decode)(signed char *codes, size_t length);

extern routine *checked_routine;
unsigned char checked_call(signed char *codes, size_t length);

enum { guard = 15, guard_byte = 0x5a, room = 4096 };
#endif

unsigned char status; /* 0x11 until main has run, then 0 or what went wrong */
unsigned char block[room + 2 * guard + 256];
#ifdef CONST
unsigned char copy[room];
#endif

static unsigned char check(void) {
  const size_t length = NAME(LABEL, _len);
  size_t at, i;
  if (length > room) {
    return 2;
  }
  memset(block, guard_byte, sizeof block);
  /* An odd address 15 bytes before a page's end, so that a page ends inside the codes or the text. */
  at = guard + (0xf1 - ((size_t)(block + guard) & 0xff)) % 256;
#ifdef CONST
  memcpy(copy, LABEL, length);
  checked_routine = NAME(LABEL, _decode_to);
  if (checked_call_to((char*)block + at, LABEL, length) != 0) {
    return 3;
  }
#else
  memcpy(block + at, LABEL, length);
  checked_routine = NAME(LABEL, _decode);
  if (checked_call(LABEL, length) != 0 || checked_call((signed char *)block + at, length) != 0) {
    return 3;
  }
#endif
  for (i = 0; i < sizeof block; ++i) {
    if ((i < at || i >= at + length) && block[i] != guard_byte) {
      return 4;
    }
  }
#ifdef CONST
  if (memcmp(copy, LABEL, length) != 0) {
    return 6;
  }
  if (checked_call_to((char*)copy, (const signed char*)copy, length) != 0) {
    return 3;
  }
  return memcmp(block + at, copy, length) != 0 ? 5 : 0;
#else
  return memcmp(block + at, LABEL, length) != 0 ? 5 : 0;
#endif
}

int main(void) {
  status = 0x11;
  status = check();
  return 0;
}
