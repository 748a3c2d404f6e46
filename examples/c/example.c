/*
 * A C host of piecefile.dll, linked at build time:
 *   example divide SOURCE DESTINATION PIECE-SIZE    cuts the files of SOURCE larger than
 *                                                    PIECE-SIZE bytes into DESTINATION
 *   example assemble SOURCE DESTINATION             joins the complete sets of SOURCE into
 *                                                    DESTINATION, deleting their pieces
 * It prints the result text and exits with 1 when it is not empty.
 *
 * build: gcc -I../../include example.c -L../../lib -lpiecefile -o example.exe
 *
 * (gcc is mingw-w64's of the bitness of the release.) Then copy ../../bin/piecefile.dll
 * beside example.exe, where Windows looks for it first.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "piecefile.h"

int main(int argc, char** argv) {
  const char* result;
  if (argc == 5 && strcmp(argv[1], "divide") == 0) {
    result = DIVIDEFILE(argv[2], argv[3], atol(argv[4]), 0);
  } else if (argc == 4 && strcmp(argv[1], "assemble") == 0) {
    result = ASSEMBLEFILE(argv[2], argv[3], 1);
  } else {
    fprintf(stderr, "usage: example divide SOURCE DESTINATION PIECE-SIZE\n"
                    "       example assemble SOURCE DESTINATION\n");
    return 2;
  }
  /* The text belongs to the DLL: read it, never free it. "" is success. */
  printf("%s\n", result);
  return *result == '\0' ? 0 : 1;
}
