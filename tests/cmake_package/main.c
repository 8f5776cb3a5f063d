/* Prints the message twice: decoded by the C unit's routine, then by the GNU as unit's. */
#include <stddef.h>
#include <stdio.h>

extern signed char greeting[];
extern const size_t greeting_len;
void greeting_decode(signed char *codes, size_t length);
extern signed char farewell[];
extern const size_t farewell_len;
void farewell_decode(signed char *codes, size_t length);

int main(void) {
  greeting_decode(greeting, greeting_len);
  farewell_decode(farewell, farewell_len);
  return fwrite(greeting, 1, greeting_len, stdout) == greeting_len &&
                 fwrite(farewell, 1, farewell_len, stdout) == farewell_len
             ? 0
             : 1;
}
