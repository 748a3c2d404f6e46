/*
 * piecefile: divide the large files of a directory into numbered piece files, and
 * assemble complete sets of pieces back into their files.
 *
 * Both functions return a NUL-terminated text owned by the library: "" on success,
 * otherwise an error message such as "Function DIVIDEFILE Error -> EFOpenError".
 * The text is a constant: it stays valid for the life of the loaded DLL and is never
 * freed by the host.
 *
 * Both directories must exist. A source that does not exist is nothing to do: "", and
 * nothing is touched. A destination that does not exist takes no output: every file or
 * set gives EFCreateError, and every input is kept.
 *
 * The DLL exports them as "_DIVIDEFILE" and "_ASSEMBLEFILE" (cdecl). A host that
 * loads the DLL at run time uses the pointer types below with GetProcAddress.
 *
 * Plain C89 compatible.
 *
 * Result texts, and every cause of each. They are part of the interface and stay as
 * they are from release to release; they never name a file or give Windows' reason
 * (piecetool, the command-line host, does both). After a file that fails, a call goes
 * on with the other files and returns the first failure once it ends; X is DIVIDEFILE
 * or ASSEMBLEFILE.
 *
 *   ""
 *     success: everything was done
 *   "Function DIVIDEFILE Error -> Wrong input parameters."
 *     a directory is empty or blank, or the piece size is 0 or negative; nothing was
 *     touched
 *   "Function ASSEMBLEFILE Error -> Wrong input parameters."
 *     a directory is empty or blank; nothing was touched
 *   "Function X Error -> EFOpenError"
 *     an input could not be opened (locked by another program, vanished, access
 *     denied); its file or set was skipped and kept
 *   "Function X Error -> EFCreateError"
 *     an output could not be created or put in place (the destination does not exist,
 *     an existing read-only, hidden or system file of that name, a file locked by
 *     another program, a path or name too long, a name this call had already put in
 *     place, the name of a temporary file); that output is not written, and its input
 *     is kept
 *   "Function X Error -> EReadError"
 *     an input gave fewer bytes than expected; the input was kept
 *   "Function X Error -> EWriteError"
 *     an output took fewer bytes than given (the disk is full); that output is not
 *     written, and its input is kept; outputs already in place stay, the pieces of that
 *     very file among them
 *   "Function X Error -> EInOutError"
 *     an input could not be deleted after its output was in place, had grown meanwhile
 *     (something that ignores share modes wrote to it), or cannot be told from what a link
 *     would point at (under Wine: a link, a name beside one that differs from it only by
 *     the dots or blanks it ends in, or a source directory given by such a name); both
 *     stay
 *   "Function X Error -> EOutOfMemory"
 *     memory ran out; the call stopped there, and every input not yet copied in full
 *     stays
 *
 * What a call leaves undone without a word, "" as its result. Nothing else is:
 *
 * - Files no larger than the piece size stay where they are: they are neither cut nor
 *   copied to the destination, and never deleted.
 * - Subdirectories of the source are not entered; only its files are looked at.
 * - Files of 2 GiB or more, and files that would need more than 999 pieces, are left
 *   whole and kept.
 * - Incomplete sets (a piece missing, empty, or named in another letter case) are left
 *   alone, their pieces kept; so are files shaped like pieces of no set (an index above
 *   the count, or index 000).
 * - A source directory that does not exist means there is nothing to do.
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
