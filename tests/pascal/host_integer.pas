{ The pitfall docs/languages.md warns of, shown: a declaration of one's own whose whole
  numbers are Integer, 16 bits wide in Free Pascal's default mode, built so. The piece
  size of 100000, held in a LongInt variable, reaches the DLL cut to 16 bits, without a
  warning. Run in a directory holding src\data.bin and an empty pieces; prints the result
  text. }
{$mode fpc}
program host_integer;

function MyDivide(Source, Destination: PAnsiChar; PieceSize, DeleteSources: Integer): PAnsiChar; cdecl;
  external 'piecefile.dll' name '_DIVIDEFILE';

var
  PieceSize: LongInt;

begin
  PieceSize := 100000;
  WriteLn(MyDivide('src', 'pieces', PieceSize, 0));
end.
