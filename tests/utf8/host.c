/* A host that hands the DLL its directory names as a Windows program does: it takes
   them as UTF-16 from its command line and converts them to the ANSI code page. Built
   twice, with a manifest that selects the UTF-8 code page and without one:
     host acp                              prints the ANSI code page
     host divide SOURCE DESTINATION SIZE   prints the result text
     host assemble SOURCE DESTINATION      prints the result text (deletes the pieces) */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "piecefile.h"

static char* ansi(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_ACP, 0, text, -1, NULL, 0, NULL, NULL);
  char* bytes = size > 0 ? malloc(size) : NULL;
  if (bytes == NULL || WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, size, NULL, NULL) != size) {
    fprintf(stderr, "cannot convert an argument to the ANSI code page\n");
    exit(3);
  }
  return bytes;
}

int wmain(int argc, wchar_t** argv) {
  HMODULE dll;
  piecefile_divide_fn divide;
  piecefile_assemble_fn assemble;
  const char* result;

  if (argc == 2 && wcscmp(argv[1], L"acp") == 0) {
    printf("%u\n", GetACP());
    return 0;
  }
  dll = LoadLibraryA("piecefile.dll");
  if (dll == NULL) return 3;
  divide = (piecefile_divide_fn)(void (*)(void))GetProcAddress(dll, "_DIVIDEFILE");
  assemble = (piecefile_assemble_fn)(void (*)(void))GetProcAddress(dll, "_ASSEMBLEFILE");
  if (divide == NULL || assemble == NULL) return 3;

  if (argc == 5 && wcscmp(argv[1], L"divide") == 0) {
    result = divide(ansi(argv[2]), ansi(argv[3]), _wtoi(argv[4]), 0);
  } else if (argc == 4 && wcscmp(argv[1], L"assemble") == 0) {
    result = assemble(ansi(argv[2]), ansi(argv[3]), 1);
  } else {
    fprintf(stderr, "usage: host acp | divide SOURCE DESTINATION SIZE | assemble SOURCE DESTINATION\n");
    return 2;
  }
  printf("%s\n", result);
  FreeLibrary(dll);
  return 0;
}
