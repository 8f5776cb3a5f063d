/* Prints the message three times: decoded by the C unit's routine, by the GNU as unit's, and
   from the const array of the listing it includes, which it cannot decode in place. */
#include <stddef.h>
#include <stdio.h>

#include "kept.inc"

extern signed char greeting[];
extern const size_t greeting_len;
void greeting_decode(signed char *codes, size_t length);
extern signed char farewell[];
extern const size_t farewell_len;
void farewell_decode(signed char *codes, size_t length);

int main(void) {
  char text[sizeof kept];
  size_t i;
  for (i = 0; i < kept_len; ++i) {
    text[i] = (char)(unsigned char)((unsigned char)kept[i] + (unsigned char)i);
  }
  greeting_decode(greeting, greeting_len);
  farewell_decode(farewell, farewell_len);
  return fwrite(greeting, 1, greeting_len, stdout) == greeting_len &&
                 fwrite(farewell, 1, farewell_len, stdout) == farewell_len &&
                 fwrite(text, 1, kept_len, stdout) == kept_len
             ? 0
             : 1;
}
