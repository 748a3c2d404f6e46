{ A Delphi-style host that imports the DLL at load time through the release's import
  unit, piecefile.pas. Run in a work directory that the test has filled:
    host_import WORK-DIRECTORY }
program host_import;

{$mode delphi}
{$asmmode intel}

uses Windows, SysUtils, Classes, hostchecks, piecefile;

const
  WrongDivide = 'Function DIVIDEFILE Error -> Wrong input parameters.';
  WrongAssemble = 'Function ASSEMBLEFILE Error -> Wrong input parameters.';
  CreateDivide = 'Function DIVIDEFILE Error -> EFCreateError';
  CreateAssemble = 'Function ASSEMBLEFILE Error -> EFCreateError';

var
  Fpu: TFpuState;

function IsEmptyDirectory(const Directory: string): Boolean;
var
  Found: TSearchRec;
begin
  Result := True;
  if FindFirst(Directory + '\*', faAnyFile, Found) = 0 then
  begin
    repeat
      if (Found.Name <> '.') and (Found.Name <> '..') then Result := False;
    until FindNext(Found) <> 0;
    FindClose(Found);
  end;
end;

procedure CheckResult(const Where: string; Result: PAnsiChar; const Expected: AnsiString);
begin
  Check(Where + ': result "' + string(Result) + '", expected "' + string(Expected) + '"',
        (Result <> nil) and (AnsiString(Result) = Expected));
  CheckFpu('after ' + Where, Fpu);
end;

{ Divides Directory\src (keeping it) into Directory\pieces and assembles those into
  Directory\restored (deleting them): data.bin must come back byte for byte. }
procedure RoundTrip(const Where, Directory: AnsiString; PieceSize: Integer);
var
  Source, Pieces, Restored: AnsiString;
begin
  Source := Directory + '\src';
  Pieces := Directory + '\pieces';
  Restored := Directory + '\restored';
  CheckResult(Where + ' DIVIDEFILE', _DIVIDEFILE(PAnsiChar(Source), PAnsiChar(Pieces), PieceSize, 0), '');
  CheckResult(Where + ' ASSEMBLEFILE', _ASSEMBLEFILE(PAnsiChar(Pieces), PAnsiChar(Restored), 1), '');
  Check(Where + ': data.bin came back byte for byte',
        SameFileBytes(string(Source) + '\data.bin', string(Restored) + '\data.bin'));
  Check(Where + ': no piece is left', IsEmptyDirectory(string(Pieces)));
  DeleteFile(string(Restored) + '\data.bin');
end;

function IsReadOnlyMemory(Address: Pointer): Boolean;
var
  Info: TMemoryBasicInformation;
begin
  Result := (VirtualQuery(Address, @Info, SizeOf(Info)) = SizeOf(Info)) and
            ((Info.Protect = PAGE_READONLY) or (Info.Protect = PAGE_EXECUTE_READ));
end;

{ Directory texts a Pascal program writes as constants live in read-only memory: the
  library must read them in place, blanks to be ignored and no final backslash included. }
const
  ConstSource: PAnsiChar = ' constants\src ';
  ConstPieces: PAnsiChar = 'constants\pieces'#9;
  ConstRestored: PAnsiChar = 'constants\restored';

procedure ConstantTexts;
begin
  Check('the constant directory texts are in read-only memory',
        IsReadOnlyMemory(ConstSource) and IsReadOnlyMemory(ConstPieces) and IsReadOnlyMemory(ConstRestored));
  CheckResult('DIVIDEFILE on constants', _DIVIDEFILE(ConstSource, ConstPieces, 1000, 0), '');
  CheckResult('ASSEMBLEFILE on constants', _ASSEMBLEFILE(ConstPieces, ConstRestored, 1), '');
  Check('constants: data.bin came back byte for byte',
        SameFileBytes('constants\src\data.bin', 'constants\restored\data.bin'));
end;

{ The failing calls, each result read as every string type a Pascal program takes it
  in. Their directory texts are constants too. }
type
  TFailingCase = record
    Name: string;
    Assemble: Boolean;
    Source, Destination: PAnsiChar;
    PieceSize: Integer;
    Expected: AnsiString;
  end;

const
  FailingCases: array[0..11] of TFailingCase = (
    (Name: 'empty source'; Assemble: False; Source: ''; Destination: 'failing\out'; PieceSize: 1000; Expected: WrongDivide),
    (Name: 'nil source'; Assemble: False; Source: nil; Destination: 'failing\out'; PieceSize: 1000; Expected: WrongDivide),
    (Name: 'blank source'; Assemble: False; Source: '  '#9' '; Destination: 'failing\out'; PieceSize: 1000; Expected: WrongDivide),
    (Name: 'empty destination'; Assemble: False; Source: 'failing\src'; Destination: ''; PieceSize: 1000; Expected: WrongDivide),
    (Name: 'piece size 0'; Assemble: False; Source: 'failing\src'; Destination: 'failing\out'; PieceSize: 0; Expected: WrongDivide),
    (Name: 'piece size -1'; Assemble: False; Source: 'failing\src'; Destination: 'failing\out'; PieceSize: -1; Expected: WrongDivide),
    (Name: 'lowest piece size'; Assemble: False; Source: 'failing\src'; Destination: 'failing\out'; PieceSize: Low(Integer); Expected: WrongDivide),
    (Name: 'missing destination'; Assemble: False; Source: 'failing\src'; Destination: 'failing\missing'; PieceSize: 1000; Expected: CreateDivide),
    (Name: 'empty source'; Assemble: True; Source: ''; Destination: 'failing\out'; PieceSize: 0; Expected: WrongAssemble),
    (Name: 'nil destination'; Assemble: True; Source: 'failing\pieces'; Destination: nil; PieceSize: 0; Expected: WrongAssemble),
    (Name: 'blank destination'; Assemble: True; Source: 'failing\pieces'; Destination: ' '; PieceSize: 0; Expected: WrongAssemble),
    (Name: 'missing destination'; Assemble: True; Source: 'failing\pieces'; Destination: 'failing\missing'; PieceSize: 0; Expected: CreateAssemble));

function Call(const Case_: TFailingCase): PAnsiChar;
begin
  if Case_.Assemble then Result := _ASSEMBLEFILE(Case_.Source, Case_.Destination, 0)
  else Result := _DIVIDEFILE(Case_.Source, Case_.Destination, Case_.PieceSize, 0);
end;

procedure FailingCalls;
var
  Case_: TFailingCase;
  Where: string;
  AsPAnsiChar: PAnsiChar;
  AsAnsiString: AnsiString;
  AsString: string;
  AsUnicodeString: UnicodeString;
begin
  CheckResult('DIVIDEFILE before the failing calls', _DIVIDEFILE('failing\src', 'failing\pieces', 1000, 0), '');
  for Case_ in FailingCases do
  begin
    if Case_.Assemble then Where := 'ASSEMBLEFILE, ' + Case_.Name else Where := 'DIVIDEFILE, ' + Case_.Name;
    AsPAnsiChar := Call(Case_);
    CheckResult(Where, AsPAnsiChar, Case_.Expected);
    AsAnsiString := Call(Case_);
    Check(Where + ': as AnsiString "' + string(AsAnsiString) + '"', AsAnsiString = Case_.Expected);
    AsString := Call(Case_);
    Check(Where + ': as string "' + AsString + '"', AsString = string(Case_.Expected));
    { string as Delphi 2009 and later have it }
    AsUnicodeString := Call(Case_);
    Check(Where + ': as UnicodeString', AsUnicodeString = UnicodeString(Case_.Expected));
  end;
  Check('no failing call made an output', IsEmptyDirectory('failing\out'));
  { The pieces are intact: they still assemble. }
  CheckResult('ASSEMBLEFILE after the failing calls', _ASSEMBLEFILE('failing\pieces', 'failing\restored', 1), '');
  Check('failing: data.bin came back byte for byte', SameFileBytes('failing\src\data.bin', 'failing\restored\data.bin'));
end;

{ Free Pascal's i386-win32 target, like Delphi, keeps the stack 4-byte aligned only, so
  where a call lands is left to chance. These calls are made with the stack pointer at
  every 4-byte offset from 16-byte alignment on purpose. }
{$ifdef CPUI386}
var
  StackAtCall: Cardinal;

function CallMisaligned(Fn: Pointer; Offset: Cardinal; A, B: PAnsiChar; C, D: Integer): PAnsiChar;
  cdecl; assembler; nostackframe;
asm
  push ebp
  mov ebp, esp
  and esp, -16
  sub esp, [ebp + 12]
  push dword ptr [ebp + 28]
  push dword ptr [ebp + 24]
  push dword ptr [ebp + 20]
  push dword ptr [ebp + 16]
  mov StackAtCall, esp
  call dword ptr [ebp + 8]
  mov esp, ebp
  pop ebp
end;

procedure MisalignedStack;
const
  Offsets: array[0..3] of Cardinal = (0, 4, 8, 12);
var
  Offset: Cardinal;
  Restored: AnsiString;
  Where: string;
begin
  for Offset in Offsets do
  begin
    Where := Format('stack at 16n-%d', [Offset]);
    Restored := AnsiString(Format('stack\restored%d', [Offset]));
    CheckResult(Where + ' DIVIDEFILE', CallMisaligned(@_DIVIDEFILE, Offset, 'stack\src', 'stack\pieces', 700, 0), '');
    Check(Format('%s: the stack pointer at the call was %.8x', [Where, StackAtCall]),
          (StackAtCall + Offset) mod 16 = 0);
    CheckResult(Where + ' ASSEMBLEFILE',
                CallMisaligned(@_ASSEMBLEFILE, Offset, 'stack\pieces', PAnsiChar(Restored), 1, 0), '');
    Check(Where + ': data.bin came back byte for byte',
          SameFileBytes('stack\src\data.bin', string(Restored) + '\data.bin'));
    CheckResult(Where + ' failing DIVIDEFILE',
                CallMisaligned(@_DIVIDEFILE, Offset, 'stack\src', 'stack\missing', 700, 0), CreateDivide);
  end;
end;
{$endif}

{ Several threads call at once, each on its own directories, each with Delphi's FPU
  settings of its own. }
type
  TWorker = class(TThread)
  private
    FIndex: Integer;
    FStart: THandle;
  protected
    procedure Execute; override;
  public
    constructor Create(Index: Integer; Start: THandle);
  end;

constructor TWorker.Create(Index: Integer; Start: THandle);
begin
  FIndex := Index;
  FStart := Start;
  inherited Create(False);
end;

procedure TWorker.Execute;
var
  Round: Integer;
  Own: TFpuState;
  Directory, Source, Pieces, Restored: AnsiString;
  Where: string;
  R: PAnsiChar;
begin
  SetDelphiFpu;
  Own := FpuNow;
  Directory := AnsiString(Format('threads\t%d', [FIndex]));
  Source := Directory + '\src';
  Pieces := Directory + '\pieces';
  Restored := Directory + '\restored';
  WaitForSingleObject(FStart, INFINITE);
  for Round := 1 to 20 do
  begin
    Where := Format('thread %d round %d', [FIndex, Round]);
    R := _DIVIDEFILE(PAnsiChar(Source), PAnsiChar(Pieces), 300 + Round, 0);
    Check(Where + ' DIVIDEFILE: ' + string(R), AnsiString(R) = '');
    CheckFpu(Where + ' after DIVIDEFILE', Own);
    R := _ASSEMBLEFILE(PAnsiChar(Pieces), PAnsiChar(Restored), 1);
    Check(Where + ' ASSEMBLEFILE: ' + string(R), AnsiString(R) = '');
    CheckFpu(Where + ' after ASSEMBLEFILE', Own);
    Check(Where + ': data.bin came back byte for byte',
          SameFileBytes(string(Source) + '\data.bin', string(Restored) + '\data.bin'));
    DeleteFile(string(Restored) + '\data.bin');
  end;
end;

procedure Threads;
var
  Workers: array[1..4] of TWorker;
  Start: THandle;
  I: Integer;
begin
  Start := CreateEvent(nil, True, False, nil);
  for I := Low(Workers) to High(Workers) do Workers[I] := TWorker.Create(I, Start);
  SetEvent(Start);
  for I := Low(Workers) to High(Workers) do
  begin
    Workers[I].WaitFor;
    Check(Format('thread %d ended without an exception', [I]), Workers[I].FatalException = nil);
    Workers[I].Free;
  end;
  CloseHandle(Start);
end;

{ A name with a byte above 127, in an AnsiString of code page 1252: "café" and so on.
  The test checks the names and bytes the calls make on disk. }
function Cp1252(const Text: RawByteString): AnsiString;
type
  Cp1252String = type AnsiString(1252);
var
  Named: Cp1252String;
begin
  Named := Text;
  SetCodePage(RawByteString(Named), 1252, False);
  Check('the 1252 argument keeps its bytes', (StringCodePage(Named) = 1252) and (Length(Named) = Length(Text)));
  Result := Named;
end;

procedure Cp1252Names;
var
  Source, Pieces, Restored: AnsiString;
begin
  Check('the ANSI code page is 1252', GetACP = 1252);
  Source := Cp1252('caf'#$E9);
  Pieces := Cp1252('pi'#$E8'ces');
  Restored := Cp1252('r'#$E9'tabli');
  CheckResult('DIVIDEFILE on 1252 names', _DIVIDEFILE(PAnsiChar(Source), PAnsiChar(Pieces), 1000, 0), '');
  CheckResult('ASSEMBLEFILE on 1252 names', _ASSEMBLEFILE(PAnsiChar(Pieces), PAnsiChar(Restored), 0), '');
end;

begin
  SetDelphiFpu;
  Fpu := FpuNow;
  if not SetCurrentDir(ParamStr(1)) then
  begin
    WriteLn(ErrOutput, 'usage: host_import WORK-DIRECTORY');
    Halt(2);
  end;
  RoundTrip('round trip', 'roundtrip', 1000);
  ConstantTexts;
  FailingCalls;
  {$ifdef CPUI386}
  MisalignedStack;
  {$endif}
  Threads;
  Cp1252Names;
  CheckFpu('at the end', Fpu);
  CheckFloatingPointRaises('after the calls');
  FinishChecks;
end.
