/*
 * Holds the texts of the help and puts them together. helpText prints the synopsis lines, then the
 * body as it stands, then the exit statuses, which wrapped breaks into lines. Only the exit
 * meanings are wrapped by code; the synopsis and the body carry their own layout, so their line
 * lengths must be kept by hand.
 */
#include "text/usage.h"

namespace piecetool {

// Printed in this order, one line each and never wrapped. The options named here must match those
// that readCommandLine accepts, since nothing ties the two together.
const wchar_t* const kSynopsis[6] = {
    L"piecetool divide SOURCE DESTINATION SIZE [--checksum] [--recovery PERCENT] [--delete] [-v] [-q] [--progress]",
    L"piecetool assemble SOURCE DESTINATION [--force] [--delete] [-v] [-q] [--progress]",
    L"piecetool check DIRECTORY [--json]",
    L"piecetool repair DIRECTORY [-q] [--progress]",
    L"piecetool -h | --help",
    L"piecetool -V | --version",
};

// Each meaning is one running text, without line breaks. A literal that continues on the next
// source line needs its space at the end, or two words would run together; a newline inside would
// throw off the width that wrapped counts, because it breaks at spaces only.
const ExitMeaning kExits[4] = {
    {kOk,
     L"everything asked was done (check: every set complete and consistent, no stray). An incomplete set is named "
     L"on standard error but is no failure: its pieces may still be coming"},
    {kFailed,
     L"something asked was not done, each named on standard error (check: a problem found; repair: a set not "
     L"repaired), or piecetool was stopped by a failure"},
    {kUsage,
     L"usage: a bad command line, a SOURCE or DIRECTORY that does not exist or is not a directory, a DESTINATION "
     L"that is a file, or a name that the code page of the library cannot hold; nothing was done"},
    {kNoLibrary,
     L"piecefile.dll could not be loaded beside piecetool.exe, or lacks an export; nothing was done"},
};

namespace {

// One string made of adjacent literals, each ending its own line. Some limits stated here are
// enforced elsewhere and have to change along with the code: "at most 2G - 1" is the INT32_MAX
// test in parseSize, and 1-100 is the range in readPercent.
const wchar_t kBody[] =
    L"Cut the large files of a directory into numbered pieces, join complete sets of\n"
    L"pieces back into their files, check which sets are complete, or repair sets\n"
    L"with their recovery data.\n"
    L"\n"
    L"  divide     cut every file of SOURCE larger than SIZE bytes into pieces of\n"
    L"             SIZE bytes in DESTINATION: movie.avi in 3 pieces gives\n"
    L"             movie.003001avi, movie.003002avi and movie.003003avi\n"
    L"  assemble   join every complete set of pieces in SOURCE, in order, into its\n"
    L"             file in DESTINATION\n"
    L"  check      list every set of pieces in DIRECTORY: complete or which pieces\n"
    L"             are missing, sizes that one cut would not give, pieces of 2 GiB\n"
    L"             or more (never joined), sets that join into one name, and\n"
    L"             pieces that differ from their checksum file or recovery data,\n"
    L"             and whether the recovery data can mend them\n"
    L"  repair     rebuild, in place, the missing and damaged pieces of every set in\n"
    L"             DIRECTORY that its recovery data can mend; a set it cannot mend\n"
    L"             is named and left as it was\n"
    L"\n"
    L"SOURCE, DESTINATION and DIRECTORY must exist: piecetool never makes a directory.\n"
    L"\n"
    L"  SIZE            bytes, or with a binary suffix: 1440K, 700M, 1G (at most 2G - 1)\n"
    L"      --checksum  divide: write NAME.sha256 beside the pieces (sha256sum format:\n"
    L"                  a line for each piece and one for the whole file), once the\n"
    L"                  pieces are checked against the source\n"
    L"      --recovery PERCENT  divide: write recovery data in PAR 2.0 beside the\n"
    L"                  pieces, NAME.par2 and NAME.volXX+YY.par2 (par2cmdline,\n"
    L"                  MultiPar and QuickPar read them): PERCENT (1-100) of the\n"
    L"                  data, raised to at least one whole piece; it says how many\n"
    L"                  pieces it can rebuild. assemble repairs such sets first\n"
    L"      --force     assemble: join sets even where pieces differ from their\n"
    L"                  checksum file or from recovery data that cannot mend them (the\n"
    L"                  joined file is still checked), or a checksum file cannot\n"
    L"                  be read (such a set keeps its pieces)\n"
    L"      --delete    delete each input once its output is safely in place (and,\n"
    L"                  with checksums, checked)\n"
    L"  -v, --verbose   list the files the call created and removed, and what it did\n"
    L"  -q, --quiet     no status line on long work (what was left undone is still said)\n"
    L"      --progress  the status line from the start, however short the work; like\n"
    L"                  the status line itself, shown only on a console\n"
    L"      --json      check: the sets as JSON, for scripts\n"
    L"  -h, --help      show this help\n"
    L"  -V, --version   show the version of piecetool and of the piecefile.dll beside it\n"
    L"      --          end of the options: every word after it is an operand, so a\n"
    L"                  directory may be named --delete\n"
    L"Short options may be given together, as -vq.\n"
    L"\n"
    L"On a console, work that takes more than about two seconds shows a status line.\n"
    L"Checksum files are read as sha256sum -c reads them (either case of hex, the\n"
    L"tagged and escaped lines); one that is there but cannot be read is said, never\n"
    L"taken for none.\n"
    L"\n"
    L"Whatever is left undone is said on standard error, each file or set by name and\n"
    L"why: a file larger than SIZE kept whole (2 GiB or more, more than 999 pieces, or\n"
    L"the call failed on it), a set not joined, a checksum that does not match; and\n"
    L"each incomplete set, with its missing pieces.\n";

// prefix and text in lines of at most width characters, broken at spaces; every line
// after the first starts with indent.
std::wstring wrapped(const std::wstring& prefix, const std::wstring& text, std::size_t width,
                     const std::wstring& indent) {
  // out collects the finished lines, and line is the one being filled. lineStart is true while
  // line holds nothing but the prefix or the indent.
  std::wstring out, line = prefix;
  bool lineStart = true;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(L' ', at);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring word = text.substr(at, end - at);
    // The 1 is the space before the word: at width 80, a line of 75 characters still takes a word
    // of 4 but not one of 5. A word too long for any line is not held back, because the first word
    // of a line skips this test.
    if (!lineStart && line.size() + 1 + word.size() > width) {
      out += line + L"\n";
      line = indent;
      lineStart = true;
    }
    // No space is added at the start of a line, as the prefix and the indent bring their own.
    line += (lineStart ? L"" : L" ") + word;
    lineStart = false;
    // Steps over the space. After the last word this lands beyond the end of the text, which ends
    // the loop.
    at = end + 1;
  }
  // The loop moves a line to out only when another word follows it, so the last line is added
  // here. An empty text gives the prefix alone.
  return out + line + L"\n";
}

}  // namespace

std::wstring helpText() {
  std::wstring text;
  // text is empty only for the first line, which gets "Usage: "; the others get seven spaces, the
  // same width, so that the commands line up.
  for (const wchar_t* line : kSynopsis) text += (text.empty() ? L"Usage: " : L"       ") + std::wstring(line) + L"\n";
  text += L"\n";
  text += kBody;
  text += L"\nExit status:\n";
  // A status of one digit makes a prefix of five characters, two spaces on either side of the
  // digit. The indent is five spaces too, so the following lines start right under the first word;
  // a status of two digits would need a wider indent.
  for (const ExitMeaning& exit : kExits)
    text += wrapped(L"  " + std::to_wstring(exit.status) + L"  ", exit.meaning, 80, L"     ");
  return text;
}

}  // namespace piecetool
