#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orbenal {

// Where an error was found: the file and, for text input, the 1-based line (0: none).
struct SourcePlace {
  std::string path;
  int64_t line = 0;
};

// Ends the job that raised it. message() is the system's own text; what() adds the
// place in front ("path:line: message" or "path: message").
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message), message_(message) {}
  Error(const std::string& message, const SourcePlace& place)
      : std::runtime_error(withPlace(message, place)),
        message_(message),
        place_(place),
        hasPlace_(true) {}

  const std::string& message() const { return message_; }
  bool hasPlace() const { return hasPlace_; }
  const SourcePlace& place() const { return place_; }

 private:
  static std::string withPlace(const std::string& message, const SourcePlace& place) {
    std::string text = place.path;
    if (place.line > 0) {
      text += ':';
      text += std::to_string(place.line);
    }
    text += ": ";
    text += message;
    return text;
  }

  std::string message_;
  SourcePlace place_;
  bool hasPlace_ = false;
};

// The index error of a list read past its end.
inline Error indexError(int index) {
  return Error("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace orbenal
