#pragma once
#include "base/failure.h"
#include "base/text.h"

#include <utility>

namespace piecefile::fs {

// A directory of one call, made absolute once, when the call starts. Every path of the
// call is built from it, so a host thread that changes the current directory meanwhile
// cannot split one call over two places.
class Directory {
 public:
  // text ends in "\". Made absolute the way every Win32 call makes a path absolute
  // (relative names, ".", "..", "/"). Spellings that the ANSI file calls take as they
  // stand stay as they are: "\\?\..." and "\??\..." (also "//?/...", which Win32 turns
  // into "\\?\..."). "\\.\X:\..." is a drive path in the device namespace, a file path like
  // "X:\..."; any other "\\.\..." names a device. Fails only when the memory runs out; a
  // text Win32 cannot make absolute is an unusable directory, with nothing in it.
  static Result<Directory> resolve(TextView text) noexcept;

  // The same for several directories of one call, against one reading of the current
  // directory, so that a host thread that changes it in between cannot send them to
  // different places.
  class Resolver {
   public:
    // Reads the current directory now.
    static Result<Resolver> now() noexcept;
    Result<Directory> resolve(TextView text) const noexcept;

   private:
    explicit Resolver(Text current) noexcept : current_(std::move(current)) {}
    Text current_;  // empty when it could not be read: each text is then resolved as it is
  };

  // A directory already in the \\?\ form (ending in "\"), such as one this library made.
  static Result<Directory> verbatim(TextView longPath) noexcept;

  // The absolute directory, ending in "\": a Win32 path (a drive or "\\server\share"),
  // the \\?\ form, or a device.
  TextView text() const noexcept { return text_.view(); }
  const wchar_t* c_str() const noexcept { return text_.c_str(); }

 private:
  friend class Path;
  enum class Form : unsigned char { Win32, Verbatim, Device, Unusable };
  Directory(Text text, Form form) noexcept : text_(std::move(text)), form_(form) {}

  Text text_;
  Form form_;
};

// The one way a file's full path is made: a resolved directory + a bare name, written in
// the \\?\ form, which takes any length. The name follows the Win32 rules (trailing dots
// and blanks dropped, device names such as "nul.x" meaning the device) unless the
// directory was given in the \\?\ form, where names are taken as they stand. The
// directory is absolute already, so the current directory plays no part.
class Path {
 public:
  // Fails only when the memory runs out; a path Win32 cannot make is an unusable Path.
  static Result<Path> of(const Directory& directory, TextView name) noexcept;

  const wchar_t* c_str() const noexcept { return text_.c_str(); }
  TextView text() const noexcept { return text_.view(); }
  // The last part: the name the file has (or will have) in its directory, as Win32 reads
  // it ("abc." is "abc").
  TextView name() const noexcept { return slice(text(), text().rfind(L'\\') + 1); }
  // False when Win32 could not make a full path: nothing can be opened or created there.
  bool usable() const noexcept { return form_ != Form::Unusable; }
  // A device such as \\.\nul rather than a file in a directory.
  bool isDevice() const noexcept { return form_ == Form::Device; }

 private:
  enum class Form : unsigned char { File, Device, Unusable };
  Path(Text text, Form form) noexcept : text_(std::move(text)), form_(form) {}

  Text text_;
  Form form_;
};

}  // namespace piecefile::fs
