// A JavaScript host of piecefile.dll through koffi, as the README declares it. It divides
// and assembles a directory, makes calls that fail, and reports each check; the exit
// status is the number of failed checks. Node under Wine cannot write to a pipe, so the
// test runs it with its output sent to files.
//   node host.js DLL WORK-DIRECTORY
'use strict';
const fs = require('fs');
const path = require('path');
const koffi = require('koffi');

const [dll, work] = process.argv.slice(2);
const lib = koffi.load(dll);
const DIVIDEFILE = lib.func('const char *__cdecl _DIVIDEFILE(const char *source, const char *destination, ' +
                            'int32_t pieceSize, int32_t deleteSources)');
const ASSEMBLEFILE = lib.func('const char *__cdecl _ASSEMBLEFILE(const char *source, const char *destination, ' +
                              'int32_t deleteSources)');
// The same export, taking the directory names as bytes in the ANSI code page.
const DIVIDEBYTES = lib.func('const char *__cdecl _DIVIDEFILE(const uint8_t *source, const uint8_t *destination, ' +
                             'int32_t pieceSize, int32_t deleteSources)');

let failed = 0;
function check(label, ok) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${label}`);
  if (!ok) failed += 1;
}

const source = path.join(work, 'source');
const pieces = path.join(work, 'pieces');
const restored = path.join(work, 'restored');
const missing = path.join(work, 'missing');
for (const dir of [source, pieces, restored]) fs.mkdirSync(dir, { recursive: true });
const original = Buffer.alloc(2500);
for (let i = 0; i < original.length; i += 1) original[i] = (i * 7919 + 13) & 0xff;
fs.writeFileSync(path.join(source, 'data.bin'), original);

// Calls that fail come first: the first failure of a process is the one that once ended
// the host when it travelled as a C++ exception through koffi's own stack.
check('DIVIDEFILE into a missing directory fails',
      DIVIDEFILE(source, missing, 1000, 1) === 'Function DIVIDEFILE Error -> EFCreateError');
check('the source of a failed call stays', fs.readFileSync(path.join(source, 'data.bin')).equals(original));
check('ASSEMBLEFILE with a blank destination is rejected',
      ASSEMBLEFILE(source, '   ', 1) === 'Function ASSEMBLEFILE Error -> Wrong input parameters.');
check('DIVIDEFILE with piece size 0 is rejected',
      DIVIDEFILE(source, pieces, 0, 1) === 'Function DIVIDEFILE Error -> Wrong input parameters.');
check('a missing source is nothing to do', DIVIDEFILE(missing, pieces, 1000, 1) === '');

check('DIVIDEFILE succeeds', DIVIDEFILE(source, pieces, 1000, 1) === '');
const names = fs.readdirSync(pieces).sort();
check('three pieces are made', names.join(' ') === 'data.003001bin data.003002bin data.003003bin');
check('the pieces hold the file', Buffer.concat(names.map((n) => fs.readFileSync(path.join(pieces, n)))).equals(original));
check('the divided source is deleted', !fs.existsSync(path.join(source, 'data.bin')));

check('ASSEMBLEFILE into a missing directory fails',
      ASSEMBLEFILE(pieces, missing, 1) === 'Function ASSEMBLEFILE Error -> EFCreateError');
check('ASSEMBLEFILE succeeds', ASSEMBLEFILE(pieces, restored, 1) === '');
check('the file comes back byte for byte', fs.readFileSync(path.join(restored, 'data.bin')).equals(original));
check('the pieces are deleted', fs.readdirSync(pieces).length === 0);

// koffi hands a JavaScript string over as UTF-8, which the DLL reads in the ANSI code page
// (1252 here): "café" arrives as "cafÃ©", a directory that does not exist, so nothing is
// done. The name as bytes of the code page, with a NUL after them, selects it.
const accented = path.join(work, 'caf\u00e9');
const accentedPieces = path.join(work, 'accented-pieces');
fs.mkdirSync(accented);
fs.mkdirSync(accentedPieces);
fs.writeFileSync(path.join(accented, 'data.bin'), original);
const ansi = (text) => Buffer.concat([Buffer.from(text, 'latin1'), Buffer.from([0])]);
check('a UTF-8 directory name is read in the code page, and means nothing to do',
      DIVIDEFILE(accented, accentedPieces, 1000, 0) === '' && fs.readdirSync(accentedPieces).length === 0);
check('the name in the code page selects the directory',
      DIVIDEBYTES(ansi(accented), ansi(accentedPieces), 1000, 0) === '' && fs.readdirSync(accentedPieces).length === 3);

console.log(`${process.arch}: ${failed === 0 ? 'all checks passed' : `${failed} check(s) failed`}`);
process.exitCode = failed;
