#pragma once

#include <stdexcept>
#include <string>
#include <utility>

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

// A file that cannot be opened, created, read or written. what() is the window's message,
// naming the file's full path and the system's reason. The parts are kept too, so that the
// converter can name the file as the user typed it, in the terminal's own encoding.
class FileError : public Error {
  public:
    explicit FileError(const std::string& message) : Error(message) {}
    // `operation` is "Cannot open file" and the like, `path` the name as given (native bytes),
    // `reason` the system's description in the platform's encoding.
    FileError(const std::string& message, std::string operation, std::string path,
              std::string reason)
        : Error(message),
          operation_(std::move(operation)),
          path_(std::move(path)),
          reason_(std::move(reason)) {}

    const std::string& operation() const { return operation_; }
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string operation_, path_, reason_;
};

}  // namespace tesmadil
