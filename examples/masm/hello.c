/* Prints the text in msg.asm, a MASM unit made by
     offsetdb --decoder -n msg -o msg.asm msg.txt
   Build on Windows: ml64 /c msg.asm && cl hello.c msg.obj
   Build on Linux:   llvm-ml-14 -m64 /c /Fo msg.obj msg.asm &&
                     objcopy -O elf64-x86-64 msg.obj msg.o && cc -z noexecstack -o hello hello.c msg.o
   Run:   ./hello */
#include <stddef.h>
#include <stdio.h>

#ifdef _WIN32
#define MICROSOFT_X64
#else
#define MICROSOFT_X64 __attribute__((ms_abi)) /* the unit's calling convention */
#endif

extern signed char msg[];
extern const size_t msg_len;
void MICROSOFT_X64 msg_decode(signed char *codes, size_t length);

int main(void) {
  msg_decode(msg, msg_len);
  return fwrite(msg, 1, msg_len, stdout) == msg_len ? 0 : 1;
}
