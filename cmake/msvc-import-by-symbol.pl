#!/usr/bin/perl
# Makes every 32-bit short import of an MSVC-format import library import the name its
# symbol has, underscore included (IMPORT_NAME), where llvm-dlltool writes "the symbol
# without its leading underscore" (IMPORT_NAME_NOPREFIX). So the symbol _DIVIDEFILE, which
# a C caller of DIVIDEFILE references, imports the export _DIVIDEFILE, with no alias object
# (which llvm-dlltool would write without the SAFESEH mark a 32-bit MSVC link requires).
#   msvc-import-by-symbol.pl LIBRARY
use strict;
use warnings;

my ($library) = @ARGV;
open(my $file, '+<:raw', $library) or die "cannot open $library: $!\n";
my $data = do { local $/; <$file> };
die "$library is not an archive\n" unless substr($data, 0, 8) eq "!<arch>\n";

my $machineI386 = 0x14c;
my ($nameTypeShift, $nameTypeMask) = (2, 7);
my ($importName, $importNameNoPrefix) = (1, 2);
my $patched = 0;
for (my $at = 8; $at + 60 <= length($data);) {
  my $size = substr($data, $at + 48, 10) + 0;   # an archive member: 60-byte header, then its data
  my $body = $at + 60;
  # IMPORT_OBJECT_HEADER: Sig1 0, Sig2 0xFFFF, Version, Machine, TimeDateStamp,
  # SizeOfData, OrdinalOrHint, then Type (2 bits), NameType (3 bits) at byte 18.
  if ($size >= 20 && substr($data, $body, 4) eq "\x00\x00\xff\xff") {
    my $machine = unpack('v', substr($data, $body + 6, 2));
    my $type = unpack('v', substr($data, $body + 18, 2));
    if ($machine == $machineI386 && (($type >> $nameTypeShift) & $nameTypeMask) == $importNameNoPrefix) {
      $type = ($type & ~($nameTypeMask << $nameTypeShift)) | ($importName << $nameTypeShift);
      substr($data, $body + 18, 2) = pack('v', $type);
      ++$patched;
    }
  }
  $at = $body + $size + ($size & 1);
}
die "$library has no 32-bit import to change\n" unless $patched;
seek($file, 0, 0) or die "cannot rewrite $library: $!\n";
print $file $data;
close($file) or die "cannot rewrite $library: $!\n";
