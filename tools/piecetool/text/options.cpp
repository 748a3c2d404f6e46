/*
 * Reads the command line in one pass from left to right, sorting each word into an operand,
 * --recovery with its value, a long option or a group of short ones. Flags are found in kOptions
 * and set through member pointers, so a new plain flag needs only a field and a table row. The
 * first bad word ends the reading with a message in problem and no result.
 */
#include "text/options.h"

namespace piecetool {

namespace {

struct Named {
  const wchar_t* longName;
  wchar_t shortName;  // 0: none
  bool Options::*flag;
};

constexpr Named kOptions[] = {
    {L"checksum", 0, &Options::checksum}, {L"delete", 0, &Options::deleteInputs},
    {L"force", 0, &Options::force},       {L"help", L'h', &Options::help},
    {L"json", 0, &Options::json},         {L"progress", 0, &Options::progress},
    {L"quiet", L'q', &Options::quiet},    {L"verbose", L'v', &Options::verbose},
    {L"version", L'V', &Options::version},
};

// --recovery PERCENT, or --recovery=PERCENT: a whole number from 1 to 100.
bool readPercent(const std::wstring& text, std::uint32_t& percent) {
  // Three digits are enough for 100 and rule out overflow; "007" is read as 7.
  if (text.empty() || text.size() > 3) return false;
  std::uint32_t value = 0;
  for (wchar_t digit : text) {
    if (digit < L'0' || digit > L'9') return false;
    value = value * 10 + static_cast<std::uint32_t>(digit - L'0');
  }
  if (value < 1 || value > 100) return false;
  // Written only on success, so a rejected value leaves the caller's number alone.
  percent = value;
  return true;
}

}  // namespace

std::optional<CommandLine> readCommandLine(int argc, wchar_t** argv, std::wstring& problem) {
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::wstring word = argv[i];
    // "-" alone is an operand, as it is to every tool that reads options this way.
    if (optionsEnded || word.size() < 2 || word[0] != L'-') {
      // Windows' own way of asking for help; no directory can have that name.
      if (!optionsEnded && word == L"/?") line.options.help = true;
      else line.operands.push_back(word);
      continue;
    }
    if (word == L"--") {
      optionsEnded = true;
      continue;
    }
    if (word == L"--recovery" || word.compare(0, 11, L"--recovery=") == 0) {
      // "--recovery" has 10 characters, so a longer word carries its value after the "=".
      // "--recovery=" alone gives an empty value, which readPercent rejects.
      const bool inWord = word.size() > 10;
      if (!inWord && i + 1 >= argc) {
        problem = L"option '--recovery' needs a PERCENT";
        return std::nullopt;
      }
      // The next word is taken whatever it looks like: in "--recovery --quiet" the second word is
      // reported as a bad percentage.
      const std::wstring value = inWord ? word.substr(11) : std::wstring(argv[++i]);
      if (!readPercent(value, line.options.recovery)) {
        problem = L"--recovery PERCENT '" + value + L"' is not a whole number from 1 to 100";
        return std::nullopt;
      }
      continue;
    }
    if (word[1] == L'-') {
      const Named* found = nullptr;
      // The whole rest of the word must match, so "--verb" and "--quiet=1" are unknown options.
      for (const Named& named : kOptions)
        if (word.compare(2, std::wstring::npos, named.longName) == 0) found = &named;
      if (found == nullptr) {
        problem = L"unknown option '" + word + L"'";
        return std::nullopt;
      }
      line.options.*(found->flag) = true;
      continue;
    }
    // "-vq" sets verbose, then quiet. Letter case counts: v is verbose, V is version.
    for (std::size_t at = 1; at < word.size(); ++at) {
      const Named* found = nullptr;
      for (const Named& named : kOptions)
        if (named.shortName != 0 && named.shortName == word[at]) found = &named;
      if (found == nullptr) {
        problem = L"unknown option '-" + std::wstring(1, word[at]) + L"'";
        return std::nullopt;
      }
      line.options.*(found->flag) = true;
    }
  }
  return line;
}

}  // namespace piecetool
