/* A C host that links piecefile at build time: no LoadLibrary, no GetProcAddress. */
#include <stdio.h>

#include "piecefile.h"

int main(int argc, char** argv) {
  const char* result;
  if (argc != 4) {
    fprintf(stderr, "usage: host SOURCE PIECES RESTORED\n");
    return 2;
  }
  /* Files of SOURCE larger than 1 KiB become pieces in PIECES; the sources stay. */
  result = DIVIDEFILE(argv[1], argv[2], 1024, 0);
  if (*result != '\0') {
    fprintf(stderr, "%s\n", result);
    return 1;
  }
  /* The pieces become whole files again in RESTORED and are deleted. */
  result = ASSEMBLEFILE(argv[2], argv[3], 1);
  if (*result != '\0') {
    fprintf(stderr, "%s\n", result);
    return 1;
  }
  printf("divided and assembled\n");
  return 0;
}
