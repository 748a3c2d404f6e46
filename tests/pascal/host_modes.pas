{ A host of the release's import unit, built by the test once in each of Free Pascal's
  modes fpc, objfpc, delphi and tp (it puts the mode directive before this text): in
  every mode the piece size reaches the DLL whole, where a parameter of 16 bits (Integer
  in modes fpc and tp) would silently cut the 100000 of a variable to 34464. Run in a
  directory holding src\data.bin and the empty pieces and restored:
    host_modes divide     divides src into pieces of 100000 bytes, keeping the source
    host_modes assemble   joins pieces into restored, deleting the pieces
  It prints the result text and exits with 1 when that is not empty. }
program host_modes;

uses piecefile;

var
  PieceSize: LongInt;
  R: PAnsiChar;

begin
  PieceSize := 100000;
  if ParamStr(1) = 'divide' then R := _DIVIDEFILE('src', 'pieces', PieceSize, 0)
  else if ParamStr(1) = 'assemble' then R := _ASSEMBLEFILE('pieces', 'restored', 1)
  else Halt(2);
  WriteLn(R);
  if R^ <> #0 then Halt(1);
end.
