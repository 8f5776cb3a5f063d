/* Calls the decoding routine of a unit offsetdb wrote with --decoder, labelled LABEL, and
   writes the decoded bytes to standard output. MICROSOFT_X64 calls a MASM unit's routine. */
#include <stddef.h>
#include <stdio.h>

#define JOIN(a, b) a##b
#define NAME(label, suffix) JOIN(label, suffix)

#ifdef MICROSOFT_X64
#define CALLING_CONVENTION __attribute__((ms_abi))
#else
#define CALLING_CONVENTION
#endif

extern signed char LABEL[];
extern const size_t NAME(LABEL, _len);
void CALLING_CONVENTION NAME(LABEL, _decode)(signed char *codes, size_t length);

int main(void) {
  const size_t length = NAME(LABEL, _len);
  NAME(LABEL, _decode)(LABEL, length);
  return fwrite(LABEL, 1, length, stdout) == length ? 0 : 1;
}
