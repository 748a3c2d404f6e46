{ piecefile.dll for Delphi, Free Pascal and Lazarus: add this file's folder to the unit
  search path and write  uses piecefile;

  The declarations of piecefile.h in Pascal. Every whole number is a LongInt, 32 bits in
  every compiler and mode (Integer is 16 bits in Free Pascal's default mode fpc and in
  mode tp, and would cut a piece size of 100000 to 34464); the texts are PAnsiChar, in the
  ANSI code page; the calling convention is cdecl.

  _DIVIDEFILE cuts every file of Source larger than PieceSize bytes into numbered pieces
  in Destination ('movie.avi' in 3 pieces gives 'movie.003001avi' .. 'movie.003003avi');
  _ASSEMBLEFILE joins every complete set of pieces in Source into its file in
  Destination. DeleteSources = 1 deletes each input once its output is in place; any
  other value keeps it. The result is a text owned by the DLL, never nil: '' on success,
  otherwise an error message such as 'Function DIVIDEFILE Error -> EFOpenError'. It stays
  readable while the DLL is loaded; never free it. It can be assigned to an AnsiString
  or a string. }
unit piecefile;

interface

const
  PiecefileDll = 'piecefile.dll';

function _DIVIDEFILE(Source, Destination: PAnsiChar; PieceSize, DeleteSources: LongInt): PAnsiChar; cdecl;
  external PiecefileDll name '_DIVIDEFILE';
function _ASSEMBLEFILE(Source, Destination: PAnsiChar; DeleteSources: LongInt): PAnsiChar; cdecl;
  external PiecefileDll name '_ASSEMBLEFILE';

implementation

end.
