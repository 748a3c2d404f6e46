{ What the Pascal test hosts share: named checks counted as the shell tests count them,
  the FPU settings a Delphi program runs with, and a byte-for-byte file comparison. }
unit hostchecks;

{$mode delphi}

interface

type
  TFpuState = record
    ControlWord: Word;
    Mxcsr: Cardinal;
  end;

procedure Check(const Name: string; Condition: Boolean);
{ Prints the count of checks; the exit status is 0 only when none failed. }
procedure FinishChecks;

{ Delphi's defaults: invalid operation, zero divide and overflow raise. Delphi sets the
  SSE control word on 64-bit only, where floating point is SSE. }
procedure SetDelphiFpu;
function FpuNow: TFpuState;
{ Checks that the FPU settings are still Expected. }
procedure CheckFpu(const Where: string; const Expected: TFpuState);
{ 1/0 and 0/0 in the host raise EZeroDivide and EInvalidOp, as Delphi code expects. }
procedure CheckFloatingPointRaises(const Where: string);

function SameFileBytes(const A, B: string): Boolean;

implementation

uses SysUtils, Classes, Math;

var
  Passed, Failed: Integer;
  Lock: TRTLCriticalSection;

procedure Check(const Name: string; Condition: Boolean);
begin
  EnterCriticalSection(Lock);
  try
    if Condition then Inc(Passed)
    else begin
      Inc(Failed);
      WriteLn(ErrOutput, 'FAIL: ', Name);
    end;
  finally
    LeaveCriticalSection(Lock);
  end;
end;

procedure FinishChecks;
begin
  WriteLn(Passed, ' passed, ', Failed, ' failed');
  if Failed > 0 then ExitCode := 1;
end;

procedure SetDelphiFpu;
begin
  Set8087CW($1332);
  {$ifdef CPUX86_64}
  SetMXCSR($1900);
  {$endif}
end;

function FpuNow: TFpuState;
begin
  Result.ControlWord := Get8087CW;
  Result.Mxcsr := GetMXCSR;
end;

procedure CheckFpu(const Where: string; const Expected: TFpuState);
var
  Now: TFpuState;
begin
  Now := FpuNow;
  Check(Format('%s: x87 control word %.4x, expected %.4x', [Where, Now.ControlWord, Expected.ControlWord]),
        Now.ControlWord = Expected.ControlWord);
  Check(Format('%s: MXCSR %.4x, expected %.4x', [Where, Now.Mxcsr, Expected.Mxcsr]),
        Now.Mxcsr = Expected.Mxcsr);
end;

var
  Zero: Double = 0;
  One: Double = 1;

function RaisedClass(Numerator: Double): string;
var
  Quotient: Double;
begin
  Result := 'nothing';
  try
    Quotient := Numerator / Zero;
    Result := 'nothing, the quotient is ' + FloatToStr(Quotient);
  except
    on E: Exception do Result := E.ClassName;
  end;
end;

procedure CheckFloatingPointRaises(const Where: string);
var
  Raised: string;
begin
  Raised := RaisedClass(One);
  Check(Where + ': 1/0 raised ' + Raised + ', expected EZeroDivide', Raised = 'EZeroDivide');
  Raised := RaisedClass(Zero);
  Check(Where + ': 0/0 raised ' + Raised + ', expected EInvalidOp', Raised = 'EInvalidOp');
end;

function FileBytes(const Name: string): RawByteString;
var
  Stream: TFileStream;
begin
  Stream := TFileStream.Create(Name, fmOpenRead or fmShareDenyNone);
  try
    SetLength(Result, Stream.Size);
    if Length(Result) > 0 then Stream.ReadBuffer(Result[1], Length(Result));
  finally
    Stream.Free;
  end;
end;

function SameFileBytes(const A, B: string): Boolean;
begin
  try
    Result := FileBytes(A) = FileBytes(B);
  except
    on EStreamError do Result := False;
  end;
end;

initialization
  InitCriticalSection(Lock);
end.
