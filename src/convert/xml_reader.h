#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbenal::convert {

using XmlAttributes = std::vector<std::pair<std::string_view, std::string_view>>;

// What a streaming XML reader reports, in document order.
struct XmlHandler {
  virtual void startElement(std::string_view name, const XmlAttributes& attributes) = 0;
  virtual void endElement(std::string_view name) = 0;
  virtual void text(std::string_view text) = 0;  // may come in several pieces
  virtual ~XmlHandler() = default;
};

// A streaming, non-validating XML reader for well-formed documents: elements,
// attributes, text, CDATA, character and predefined entity references; comments,
// processing instructions and the document type declaration are skipped. Text is
// scanned for '<' and '&' only, so that long Base64 blocks cost little; memory holds
// one unfinished tag, never the text. Errors are thrown as XmlError.
class XmlReader {
 public:
  struct XmlError {
    std::string message;
    int64_t line;
  };

  explicit XmlReader(XmlHandler& handler) : handler_(handler) {}

  // The next bytes of the document.
  void feed(std::string_view bytes);
  // The end of the document.
  void finish();
  // The line of the markup or text being reported, from 1.
  int64_t line() const { return line_; }

 private:
  void parse(bool final);
  // Reads the markup at position_ ('<' ...); false when it is not complete yet.
  bool markup(bool final);
  void startTag(std::string_view tag);
  void endTag(std::string_view tag);
  void deliverText(std::string_view text);
  void consume(size_t count);
  [[noreturn]] void fail(const std::string& message) const;

  XmlHandler& handler_;
  std::string buffer_;  // unconsumed bytes: at most one unfinished tag
  size_t position_ = 0;
  int64_t line_ = 1;
  std::vector<std::string> open_;  // element names, innermost last
  bool rootSeen_ = false;
  std::string decoded_;
  XmlAttributes attributes_;
};

}  // namespace orbenal::convert
