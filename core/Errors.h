#pragma once

#include <stdexcept>
#include <string>

namespace tesmadil {

// Every failure of the core is one of these. what() is the message a user sees, in GBK bytes,
// so the window can show it as it stands and the converter can re-encode it for a terminal.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Text that is not integer text: "'%s' is not a valid integer value".
class ConvertError : public Error {
  public:
    explicit ConvertError(const std::string& text);
};

// An embedded resource that is not there: "Resource %s not found".
class ResourceNotFoundError : public Error {
  public:
    explicit ResourceNotFoundError(const std::string& name);
};

// An index past the end of a list: "List index out of bounds (%d)".
class ListIndexError : public Error {
  public:
    explicit ListIndexError(long long index);
};

// A file that cannot be opened, created, read or written. The message names the file's full
// path and the system's reason, as the factory functions below compose it.
class FileError : public Error {
  public:
    using Error::Error;
};

}  // namespace tesmadil
