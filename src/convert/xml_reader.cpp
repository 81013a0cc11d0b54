/*
 * Turns XML bytes, fed in chunks of any size, into startElement, endElement and text calls on the
 * handler. feed appends to buffer_ and parses as far as complete tokens allow; finish parses once
 * more with final set, so that a token still cut off becomes an error, then requires a root
 * element and no element left open. parse splits the buffer into text runs, which go to
 * deliverText, and markup, which goes to markup and from there to startTag or endTag. consume
 * advances position_ and counts newlines into line_, the line each thrown XmlError carries. open_
 * is the element stack that endTag must match.
 */
#include "convert/xml_reader.h"

#include <algorithm>
#include <cstring>

namespace orbenal::convert {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every byte from 0x80 up counts as a name character, so UTF-8 names pass without being decoded.
bool isNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '-' || c == '.' || u >= 0x80;
}

// Writes a code point of at most 0x10FFFF as 1 to 4 UTF-8 bytes; for example, 0xE9 is below 0x800
// and becomes 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Replaces entity references; returns false on an unknown or broken one.
bool decodeEntities(std::string_view text, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    out.append(text.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
    if (amp == std::string_view::npos) break;
    // The entity name runs from the '&' to the first ';' after it; without a ';' the reference is
    // broken.
    const size_t semicolon = text.find(';', amp);
    if (semicolon == std::string_view::npos) return false;
    const std::string_view name = text.substr(amp + 1, semicolon - amp - 1);
    if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "amp")
      out += '&';
    else if (name == "quot")
      out += '"';
    else if (name == "apos")
      out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      // "&#x41;" is read as hex and "&#65;" as decimal, and both give 65.
      const bool hex = name[1] == 'x';
      uint32_t code = 0;
      const std::string_view digits = name.substr(hex ? 2 : 1);
      // At most 8 digits keep code inside 32 bits before the range check: 99999999 and 0xFFFFFFFF
      // both fit.
      if (digits.empty() || digits.size() > 8) return false;
      for (char c : digits) {
        const int value = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        if (value < 0) return false;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(value);
      }
      if (code == 0 || code > 0x10FFFF) return false;
      appendUtf8(out, code);
    } else {
      return false;
    }
    i = semicolon + 1;
  }
  return true;
}

}  // namespace

void XmlReader::feed(std::string_view bytes) {
  buffer_.append(bytes);
  parse(false);
}

void XmlReader::finish() {
  parse(true);
  if (!rootSeen_) fail("no element found");
  if (!open_.empty()) fail("no closing tag for element '" + open_.back() + "'");
}

// Newlines are counted in the bytes being passed over, so this must run before parse erases them
// from buffer_.
void XmlReader::consume(size_t count) {
  const char* start = buffer_.data() + position_;
  line_ += std::count(start, start + count, '\n');
  position_ += count;
}

void XmlReader::fail(const std::string& message) const { throw XmlError{message, line_}; }

// Outside every element only white space may appear. Text without '&' reaches the handler as a
// view into buffer_; other text is decoded into decoded_, which is reused from call to call.
void XmlReader::deliverText(std::string_view text) {
  if (text.empty()) return;
  if (open_.empty()) {
    if (std::all_of(text.begin(), text.end(), isSpace)) return;
    fail(rootSeen_ ? "junk after document element" : "text before the document element");
  }
  if (text.find('&') == std::string_view::npos) return handler_.text(text);
  if (!decodeEntities(text, decoded_)) fail("bad entity reference");
  handler_.text(decoded_);
}

void XmlReader::parse(bool final) {
  for (;;) {
    const size_t left = buffer_.size() - position_;
    if (left == 0) break;
    const char* here = buffer_.data() + position_;
    if (*here != '<') {
      const auto* lessThan = static_cast<const char*>(std::memchr(here, '<', left));
      size_t length = lessThan == nullptr ? left : static_cast<size_t>(lessThan - here);
      // With no '<' in the buffer, the text runs to its end, except that a first '&' with no ';'
      // after it is held back: from "ab&am" only "ab" is delivered.
      if (lessThan == nullptr && !final) {
        // Keep a possibly cut entity reference for the next bytes.
        const auto* amp = static_cast<const char*>(std::memchr(here, '&', left));
        if (amp != nullptr) {
          const size_t tail = left - static_cast<size_t>(amp - here);
          if (std::memchr(amp, ';', tail) == nullptr) length = static_cast<size_t>(amp - here);
        }
      }
      deliverText(std::string_view(here, length));
      consume(length);
      // A length of 0 means the buffer starts with a held-back reference, so the loop waits for
      // more bytes.
      if (length == 0) break;
      continue;
    }
    if (!markup(final)) break;
  }
  // Dropping the consumed prefix leaves buffer_ holding only an unfinished token.
  buffer_.erase(0, position_);
  position_ = 0;
  if (final && !buffer_.empty()) fail("unclosed token");
}

bool XmlReader::markup(bool final) {
  const std::string_view rest(buffer_.data() + position_, buffer_.size() - position_);
  // Returns the offset just past the closing delimiter, or npos while it has not arrived; once
  // final, a missing delimiter throws instead.
  const auto until = [&](std::string_view close, size_t from) -> size_t {
    const size_t found = rest.find(close, from);
    if (found == std::string_view::npos) {
      if (final) fail("unclosed token");
      return std::string_view::npos;
    }
    return found + close.size();
  };
  size_t end;
  if (rest.substr(0, 4) == "<!--") {
    if ((end = until("-->", 4)) == std::string_view::npos) return false;
  } else if (rest.substr(0, 9) == "<![CDATA[") {
    if ((end = until("]]>", 9)) == std::string_view::npos) return false;
    if (open_.empty()) fail("CDATA outside the document element");
    // The CDATA content lies between the 9-byte opener and the 3-byte closer: "<![CDATA[x]]>" has
    // end 13 and a length of 1. It is passed on raw, without entity decoding.
    handler_.text(rest.substr(9, end - 12));
  } else if (rest.substr(0, 2) == "<?") {
    if ((end = until("?>", 2)) == std::string_view::npos) return false;
  } else if (rest.substr(0, 2) == "<!") {
    // A document type declaration, maybe with an internal subset in brackets.
    int depth = 0;
    end = std::string_view::npos;
    // Brackets are counted so that a '>' inside an internal subset does not end the declaration.
    for (size_t i = 2; i < rest.size(); ++i) {
      if (rest[i] == '[') ++depth;
      if (rest[i] == ']') --depth;
      if (rest[i] == '>' && depth <= 0) {
        end = i + 1;
        break;
      }
    }
    if (end == std::string_view::npos) {
      if (final) fail("unclosed token");
      return false;
    }
  } else {
    // A tag ends at the first '>' outside quotes.
    char quote = 0;
    end = std::string_view::npos;
    // While a quote is open, '>' and '<' are part of the value. Outside quotes, a '<' fails at
    // once rather than waiting for a '>'.
    for (size_t i = 1; i < rest.size(); ++i) {
      const char c = rest[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        end = i + 1;
        break;
      } else if (c == '<') {
        fail("not well-formed (invalid token)");
      }
    }
    if (end == std::string_view::npos) {
      if (final) fail("unclosed token");
      return false;
    }
    const std::string_view tag = rest.substr(0, end);
    if (tag.size() > 1 && tag[1] == '/') {
      endTag(tag);
    } else {
      startTag(tag);
    }
  }
  consume(end);
  return true;
}

void XmlReader::startTag(std::string_view tag) {
  // "<a/>" has size 4 with '/' at index 2, so inside is "a"; for "<a>" only the two angle brackets
  // are cut off.
  const bool empty = tag.size() >= 3 && tag[tag.size() - 2] == '/';
  std::string_view inside = tag.substr(1, tag.size() - (empty ? 3 : 2));
  size_t i = 0;
  while (i < inside.size() && isNameChar(inside[i])) ++i;
  const std::string_view name = inside.substr(0, i);
  if (name.empty()) fail("not well-formed (invalid token)");
  // Once the root element has closed, a second element is rejected.
  if (open_.empty() && rootSeen_) fail("junk after document element");
  attributes_.clear();
  std::vector<std::string> decodedValues;
  while (i < inside.size()) {
    const size_t before = i;
    while (i < inside.size() && isSpace(inside[i])) ++i;
    if (i == inside.size()) break;
    // No white space since the last value means two attributes run together, as in a="1"b="2".
    if (i == before) fail("not well-formed (invalid token)");
    const size_t nameStart = i;
    while (i < inside.size() && isNameChar(inside[i])) ++i;
    const std::string_view key = inside.substr(nameStart, i - nameStart);
    while (i < inside.size() && isSpace(inside[i])) ++i;
    if (key.empty() || i >= inside.size() || inside[i] != '=')
      fail("not well-formed (invalid token)");
    ++i;
    while (i < inside.size() && isSpace(inside[i])) ++i;
    if (i >= inside.size() || (inside[i] != '"' && inside[i] != '\'')) {
      fail("not well-formed (invalid token)");
    }
    const char quote = inside[i++];
    const size_t close = inside.find(quote, i);
    if (close == std::string_view::npos) fail("not well-formed (invalid token)");
    std::string_view value = inside.substr(i, close - i);
    if (value.find('<') != std::string_view::npos) fail("not well-formed (invalid token)");
    if (value.find('&') != std::string_view::npos) {
      std::string decoded;
      if (!decodeEntities(value, decoded)) fail("bad entity reference");
      decodedValues.push_back(std::move(decoded));
    }
    // The value is still the raw view into buffer_; those holding '&' are swapped for their
    // decoded copies, in the same order, in the loop below.
    attributes_.emplace_back(key, value);
    i = close + 1;
  }
  // Values with entity references point into decodedValues, kept alive until reported.
  size_t next = 0;
  for (auto& [key, value] : attributes_) {
    if (value.find('&') != std::string_view::npos) value = decodedValues[next++];
  }
  // The name goes on the stack before startElement. An empty element is popped again at once, so
  // the handler still sees an endElement for it.
  rootSeen_ = true;
  open_.emplace_back(name);
  handler_.startElement(name, attributes_);
  if (empty) {
    open_.pop_back();
    handler_.endElement(name);
  }
}

void XmlReader::endTag(std::string_view tag) {
  // The name lies between "</" and ">", with trailing white space dropped: "</scan >" gives
  // "scan", which must be the innermost open element.
  std::string_view name = tag.substr(2, tag.size() - 3);
  while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
  if (open_.empty() || open_.back() != name) fail("mismatched tag");
  open_.pop_back();
  handler_.endElement(name);
}

}  // namespace orbenal::convert
