{ A Pascal host of piecefile.dll (Free Pascal, Lazarus, Delphi) through the import unit
  piecefile.pas of the release:
    example divide SOURCE DESTINATION PIECE-SIZE   cuts the files of SOURCE larger than
                                                   PIECE-SIZE bytes into DESTINATION
    example assemble SOURCE DESTINATION            joins the complete sets of SOURCE into
                                                   DESTINATION, deleting their pieces
  It prints the result text and exits with 1 when it is not empty.

  build: fpc -Fu../../include -FU. example.pas

  (fpc is Free Pascal's compiler for Windows of the bitness of the release; -FU. keeps the
  compiled unit here. In Delphi, add ..\..\include to the project's search path.) Then
  copy ../../bin/piecefile.dll beside example.exe, where Windows looks for it first. }
program example;

{$ifdef FPC}{$mode delphi}{$endif}
{$apptype console}

uses SysUtils, piecefile;

var
  Source, Destination: AnsiString;
  Reply: PAnsiChar;

begin
  if (ParamCount = 4) and (ParamStr(1) = 'divide') then
  begin
    Source := AnsiString(ParamStr(2));
    Destination := AnsiString(ParamStr(3));
    Reply := _DIVIDEFILE(PAnsiChar(Source), PAnsiChar(Destination), StrToInt(ParamStr(4)), 0);
  end
  else if (ParamCount = 3) and (ParamStr(1) = 'assemble') then
  begin
    Source := AnsiString(ParamStr(2));
    Destination := AnsiString(ParamStr(3));
    Reply := _ASSEMBLEFILE(PAnsiChar(Source), PAnsiChar(Destination), 1);
  end
  else
  begin
    WriteLn(ErrOutput, 'usage: example divide SOURCE DESTINATION PIECE-SIZE');
    WriteLn(ErrOutput, '       example assemble SOURCE DESTINATION');
    Halt(2);
  end;
  { The text belongs to the DLL: read it, never free it. '' is success. }
  WriteLn(Reply);
  if Reply^ <> #0 then Halt(1);
end.
