/* Includes a C listing, listing.inc, and writes its codes to the file that argv[1] names. */
#include <stdio.h>

#include "listing.inc"

int main(int argc, char **argv) {
  FILE *out = argc > 1 ? fopen(argv[1], "wb") : NULL;
  return out != NULL && fwrite(VarName, 1, VarName_len, out) == (size_t)VarName_len &&
                 fclose(out) == 0
             ? 0
             : 1;
}
