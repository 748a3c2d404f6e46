{ A Delphi-style host that loads the DLL at run time, 200 times over, with calls in
  between:
    host_dynamic WORK-DIRECTORY
  piecefile.dll lies beside the program; WORK-DIRECTORY holds cycles\src\data.bin and
  the empty cycles\pieces and cycles\restored. }
program host_dynamic;

{$mode delphi}

uses Windows, SysUtils, hostchecks;

type
  TDivideFile = function(Source, Destination: PAnsiChar; PieceSize, DeleteSources: Integer): PAnsiChar; cdecl;
  TAssembleFile = function(Source, Destination: PAnsiChar; DeleteSources: Integer): PAnsiChar; cdecl;

const
  Cycles = 200;
  WrongDivide = 'Function DIVIDEFILE Error -> Wrong input parameters.';

var
  Fpu: TFpuState;
  Module: HMODULE;
  DivideFile: TDivideFile;
  AssembleFile: TAssembleFile;
  Cycle: Integer;
  Where: string;
  R: PAnsiChar;

begin
  SetDelphiFpu;
  Fpu := FpuNow;
  if not SetCurrentDir(ParamStr(1)) then
  begin
    WriteLn(ErrOutput, 'usage: host_dynamic WORK-DIRECTORY');
    Halt(2);
  end;
  for Cycle := 1 to Cycles do
  begin
    Where := Format('cycle %d', [Cycle]);
    Module := LoadLibrary('piecefile.dll');
    Check(Where + ': LoadLibrary', Module <> 0);
    if Module = 0 then Break;
    CheckFpu(Where + ' after loading', Fpu);
    DivideFile := TDivideFile(GetProcAddress(Module, '_DIVIDEFILE'));
    AssembleFile := TAssembleFile(GetProcAddress(Module, '_ASSEMBLEFILE'));
    Check(Where + ': both exports found', Assigned(DivideFile) and Assigned(AssembleFile));
    if not (Assigned(DivideFile) and Assigned(AssembleFile)) then Break;

    { A piece size of its own each cycle: 3 or 4 pieces of varying sizes. }
    R := DivideFile('cycles\src', 'cycles\pieces', 700 + Cycle, 0);
    Check(Where + ' DIVIDEFILE: ' + string(R), AnsiString(R) = '');
    CheckFpu(Where + ' after DIVIDEFILE', Fpu);
    R := DivideFile('cycles\src', 'cycles\pieces', 0, 0);
    Check(Where + ' DIVIDEFILE with piece size 0: ' + string(R), AnsiString(R) = WrongDivide);
    R := AssembleFile('cycles\pieces', 'cycles\restored', 1);
    Check(Where + ' ASSEMBLEFILE: ' + string(R), AnsiString(R) = '');
    CheckFpu(Where + ' after ASSEMBLEFILE', Fpu);
    Check(Where + ': data.bin came back byte for byte',
          SameFileBytes('cycles\src\data.bin', 'cycles\restored\data.bin'));
    Check(Where + ': the restored file could be removed', DeleteFile('cycles\restored\data.bin'));

    Check(Where + ': FreeLibrary', FreeLibrary(Module));
    Check(Where + ': the DLL is unloaded', GetModuleHandle('piecefile.dll') = 0);
    CheckFpu(Where + ' after unloading', Fpu);
  end;
  CheckFloatingPointRaises('after the cycles');
  FinishChecks;
end.
