/*
 * piecefile: divide the large files of a directory into numbered piece files, and
 * assemble complete sets of pieces back into their files.
 *
 * Both functions return a NUL-terminated text owned by the library: "" on success,
 * otherwise an error message such as "Function DIVIDEFILE Error -> EFOpenError".
 * The text is a constant: it stays valid for the life of the loaded DLL and is never
 * freed by the host.
 *
 * The DLL exports them as "_DIVIDEFILE" and "_ASSEMBLEFILE" (cdecl). A host that
 * loads the DLL at run time uses the pointer types below with GetProcAddress.
 *
 * Plain C89 compatible.
 */
#ifndef PIECEFILE_H
#define PIECEFILE_H

/*
 * The version of this header and of the DLL it comes with. The build takes its version
 * from these lines, so the DLL's version resource, the CMake package and the pkg-config
 * file always say the same.
 */
#define PIECEFILE_VERSION_MAJOR 1
#define PIECEFILE_VERSION_MINOR 0
#define PIECEFILE_VERSION_PATCH 0
#define PIECEFILE_VERSION "1.0.0"

#if (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L) || \
    (defined(__cplusplus) && __cplusplus >= 201103L) || (defined(_MSC_VER) && _MSC_VER >= 1600)
#include <stdint.h>
typedef int32_t piecefile_int32;
#else
/* long is 32 bits on every Windows compiler, 32- and 64-bit alike */
typedef long piecefile_int32;
#endif

#ifndef PIECEFILE_CALL
#define PIECEFILE_CALL __cdecl
#endif

#ifndef PIECEFILE_API
#ifdef PIECEFILE_BUILD
#define PIECEFILE_API
#else
#define PIECEFILE_API __declspec(dllimport)
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Cuts every file of source larger than pieceSize bytes into pieces of pieceSize
 * bytes (the last holds the remainder), written into destination as
 * stem + count + index + tail: "movie.avi" in 3 pieces gives "movie.003001avi",
 * "movie.003002avi", "movie.003003avi". deleteSources == 1 deletes each file once all
 * its pieces are in place; any other value keeps it.
 */
PIECEFILE_API const char* PIECEFILE_CALL DIVIDEFILE(const char* source, const char* destination,
                                                    piecefile_int32 pieceSize,
                                                    piecefile_int32 deleteSources);

/*
 * Joins every complete set of pieces in source, in index order, into its file in
 * destination. deleteSources == 1 deletes a set's pieces once its file is in place.
 */
PIECEFILE_API const char* PIECEFILE_CALL ASSEMBLEFILE(const char* source, const char* destination,
                                                      piecefile_int32 deleteSources);

typedef const char*(PIECEFILE_CALL* piecefile_divide_fn)(const char*, const char*, piecefile_int32,
                                                          piecefile_int32);
typedef const char*(PIECEFILE_CALL* piecefile_assemble_fn)(const char*, const char*, piecefile_int32);

#ifdef __cplusplus
}
#endif

#endif /* PIECEFILE_H */
