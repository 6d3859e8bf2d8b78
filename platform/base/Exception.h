/*
 * Every exception derives from Exception, which keeps its text in std::runtime_error. Stream,
 * conversion, graphic and resource errors each get a subclass, and file errors build their text
 * from a file name and a reason.
 */
#pragma once
// The system's exceptions: one base class carrying the message shown to the user.

#include <stdexcept>
#include <string>

namespace velvora::platform {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  // Message returns a string copy of what().
  std::string Message() const { return what(); }
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  // Read and write errors always carry a fixed text.
  EReadError() : EStreamError("Stream read error") {}
};
class EWriteError : public EStreamError {
 public:
  EWriteError() : EStreamError("Stream write error") {}
};
class EFOpenError : public EStreamError {
 public:
  // For example, file "a.txt" with reason "Not found." gives: Cannot open file "a.txt". Not found.
  EFOpenError(const std::string& file, const std::string& reason)
      : EStreamError("Cannot open file \"" + file + "\". " + reason) {}
};
class EFCreateError : public EStreamError {
 public:
  EFCreateError(const std::string& file, const std::string& reason)
      : EStreamError("Cannot create file \"" + file + "\". " + reason) {}
};
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace velvora::platform
