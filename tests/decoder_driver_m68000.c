/* Calls the decoding routine of a unit offsetdb wrote with --decoder for the 68000, labelled
   LABEL, through checked_call, which proves that the routine kept the registers its convention
   tells it to keep; decodes a copy of the codes at an odd address too, between guard bytes it
   must not touch; and writes the decoded bytes to standard output. CONST calls the routine of
   a --const unit, LABEL_decode_to, into a buffer at an odd address and onto a writable copy of
   the codes, and checks the codes unchanged; WRITE_CODES then writes to LABEL[0], which must
   kill the program when the codes are read-only.
   Freestanding, for qemu-m68k -cpu m68000: Debian's C library is built for the 68020, so the
   program has its own start and calls Linux itself (trap #0), and asks gcc for no library
   function. */
#include <stddef.h>

#define JOIN(a, b) a##b
#define NAME(label, suffix) JOIN(label, suffix)

#ifdef CONST
typedef void routine(char* text, const signed char* codes, size_t length);
extern const signed char LABEL[];
routine NAME(LABEL, _decode_to);
#else
typedef void routine(signed char* codes, size_t length);
extern signed char LABEL[];
routine NAME(LABEL, _decode);
#endif
extern const size_t NAME(LABEL, _len);

/* The harness passes on three words; the in-place routine takes two. */
int checked_call(routine* decode, long a, long b, long c);

enum { guard = 15, guard_byte = 0x5a, most = 65537 };

/* Even, so that guard puts the text at an odd address. */
static unsigned char block[most + 2 * guard + 1] __attribute__((aligned(4)));
#ifdef CONST
static signed char copy[most + 2] __attribute__((aligned(4)));
static signed char codes[most];
#endif

static long linux_call(long number, long a, long b, long c) {
  register long d0 __asm__("d0") = number;
  register long d1 __asm__("d1") = a;
  register long d2 __asm__("d2") = b;
  register long d3 __asm__("d3") = c;
  __asm__ volatile("trap #0" : "+d"(d0) : "d"(d1), "d"(d2), "d"(d3) : "memory");
  return d0;
}

static __attribute__((noreturn)) void leave(int status) {
  for (;;) {
    linux_call(1, status, 0, 0); /* exit */
  }
}

static void copy_bytes(volatile signed char* to, const signed char* from, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    to[i] = from[i];
  }
}

static int differ(const signed char* a, const signed char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) {
      return 1;
    }
  }
  return 0;
}

static int run(void) {
  const size_t length = NAME(LABEL, _len);
  if (length > most) {
    return 6;
  }
  for (size_t i = 0; i < sizeof block; ++i) {
    ((volatile unsigned char*)block)[i] = guard_byte;
  }
  signed char* text = (signed char*)block + guard;
#ifdef CONST
  /* A writable copy of the codes at an odd address, a guard byte either side, decoded onto
     itself. */
  signed char* const other = copy + 1;
  copy[0] = copy[length + 1] = guard_byte;
  copy_bytes(codes, LABEL, length);
  copy_bytes(other, LABEL, length);
  if (checked_call((routine*)NAME(LABEL, _decode_to), (long)text, (long)LABEL, (long)length) != 0 ||
      checked_call((routine*)NAME(LABEL, _decode_to), (long)other, (long)other, (long)length) !=
          0) {
    return 3;
  }
  if (differ(codes, LABEL, length)) {
    return 7;
  }
  if (copy[0] != guard_byte || copy[length + 1] != guard_byte) {
    return 4;
  }
#else
  const signed char* const other = LABEL;
  copy_bytes(text, LABEL, length);
  if (checked_call((routine*)NAME(LABEL, _decode), (long)LABEL, (long)length, 0) != 0 ||
      checked_call((routine*)NAME(LABEL, _decode), (long)text, (long)length, 0) != 0) {
    return 3;
  }
#endif
  for (size_t i = 0; i < sizeof block; ++i) {
    if ((i < guard || i >= guard + length) && block[i] != guard_byte) {
      return 4;
    }
  }
  if (differ(text, other, length)) {
    return 5;
  }
#ifdef WRITE_CODES
  ((volatile signed char*)LABEL)[0] = 0;
#endif
  for (size_t done = 0; done < length;) {
    const long wrote = linux_call(4, 1, (long)(text + done), (long)(length - done)); /* write */
    if (wrote <= 0) {
      return 1;
    }
    done += (size_t)wrote;
  }
  return 0;
}

void _start(void) {
  leave(run());
}
