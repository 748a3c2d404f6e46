/*
 * The C host of a Visual Studio project, linked against piecefile.lib with an MSVC-style
 * linker (lld-link here) and nothing of mingw. No C runtime for the msvc targets is at
 * hand on the build machine, so this host is free-standing: an entry point of its own and
 * kernel32 calls only. It does what host.c does: divides SOURCE into PIECES with pieces of
 * 1 KiB, keeping the sources, then assembles PIECES into RESTORED, deleting the pieces.
 */
#include "piecefile.h"

typedef void* HANDLE;
typedef unsigned long DWORD;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written,
                                              void* overlapped);
__declspec(dllimport) char* __stdcall GetCommandLineA(void);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)

static void say(DWORD stream, const char* text) {
  DWORD length = 0, written = 0;
  while (text[length] != '\0') ++length;
  WriteFile(GetStdHandle(stream), text, length, &written, 0);
  WriteFile(GetStdHandle(stream), "\r\n", 2, &written, 0);
}

/* Splits the command line in place into at most max arguments; quotes group blanks. */
static int splitArguments(char* line, char** arguments, int max) {
  int count = 0;
  while (*line != '\0' && count < max) {
    char* out;
    while (*line == ' ' || *line == '\t') ++line;
    if (*line == '\0') break;
    arguments[count++] = out = line;
    {
      int quoted = 0;
      while (*line != '\0' && (quoted || (*line != ' ' && *line != '\t'))) {
        if (*line == '"') quoted = !quoted;
        else *out++ = *line;
        ++line;
      }
    }
    if (*line != '\0') ++line;
    *out = '\0';
  }
  return count;
}

void __cdecl mainCRTStartup(void) {
  char* arguments[8];
  const char* result;
  if (splitArguments(GetCommandLineA(), arguments, 8) != 4) {
    say(STD_ERROR_HANDLE, "usage: host SOURCE PIECES RESTORED");
    ExitProcess(2);
  }
  result = DIVIDEFILE(arguments[1], arguments[2], 1024, 0);
  if (*result != '\0') {
    say(STD_ERROR_HANDLE, result);
    ExitProcess(1);
  }
  result = ASSEMBLEFILE(arguments[2], arguments[3], 1);
  if (*result != '\0') {
    say(STD_ERROR_HANDLE, result);
    ExitProcess(1);
  }
  say(STD_OUTPUT_HANDLE, "divided and assembled");
  ExitProcess(0);
}
