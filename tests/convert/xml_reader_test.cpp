/*
 * Drives XmlReader with a Recorder handler that turns each start, end and text callback into one
 * line, then compares those lines with expected lists. One test feeds the same document whole and
 * in chunks of 1, 2 and 7 bytes and expects the same events every time. The other feeds documents
 * that are not well-formed and checks the message and line of the XmlError thrown.
 */
#include "convert/xml_reader.h"

#include <gtest/gtest.h>

namespace orbenal::convert {
namespace {

// Records the events as lines: "<name a=v", ">name", "text".
struct Recorder : XmlHandler {
  // One entry per start or end tag, while text that arrives in several callbacks in a row becomes
  // one quoted entry.
  std::vector<std::string> events;
  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    std::string event = "<" + std::string(name);
    for (const auto& [key, value] : attributes)
      event += " " + std::string(key) + "=" + std::string(value);
    events.push_back(event);
  }
  void endElement(std::string_view name) override { events.push_back(">" + std::string(name)); }
  void text(std::string_view text) override {
    // A last entry that starts with a quote means the previous event was text, so this piece goes
    // in before its closing quote; this is what lets byte-by-byte feeding match the whole-document
    // events.
    if (!events.empty() && events.back().rfind("'", 0) == 0) {
      events.back().insert(events.back().size() - 1, text);  // pieces of one text
    } else {
      events.push_back("'" + std::string(text) + "'");
    }
  }
};

std::vector<std::string> events(std::string_view document, size_t chunk) {
  Recorder recorder;
  XmlReader reader(recorder);
  // substr clamps the last piece, so a 20-byte document with chunk 7 is fed as 7, 7 and 6 bytes,
  // and finish comes only after every piece.
  for (size_t i = 0; i < document.size(); i += chunk) reader.feed(document.substr(i, chunk));
  reader.finish();
  return recorder.events;
}

TEST(XmlReader, ReportsTheSameEventsWhateverTheChunks) {
  const std::string document =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ELEMENT r ANY>]>\n<!-- a <comment> -->\n"
      "<r a='1' b = \"x &amp; &#65;&#x42;\">t&lt;1<![CDATA[<raw>]]>\n<e/><f g=\"2\">QUJD</f></r>\n";
  // The declaration, doctype, comment and newlines outside the root give no events, &#65;&#x42;
  // decode to AB, and the CDATA section joins the text around it into one entry.
  const std::vector<std::string> expected = {"<r a=1 b=x & AB", "'t<1<raw>\n'", "<e", ">e",
                                             "<f g=2",          "'QUJD'",       ">f", ">r"};
  for (size_t chunk : {document.size(), size_t{1}, size_t{2}, size_t{7}}) {
    EXPECT_EQ(events(document, chunk), expected) << chunk;
  }
}

TEST(XmlReader, RefusesDocumentsThatAreNotWellFormed) {
  struct Case {
    const char* document;
    const char* error;
    int64_t line;
  };
  const Case cases[] = {
      {"", "no element found", 1},
      {"<r>\n<a></b></r>", "mismatched tag", 2},
      {"<r></r>\n<s/>", "junk after document element", 2},
      {"<r></r>x", "junk after document element", 1},
      {"<r>\n<a b=\"1", "unclosed token", 2},
      {"<r><a b=1/></r>", "not well-formed (invalid token)", 1},
      {"<r>&nope;</r>", "bad entity reference", 1},
      {"<r>\n<a>", "no closing tag for element 'a'", 2},
      {"<r><!-- x", "unclosed token", 1},
      {"x<r/>", "text before the document element", 1},
      {"<r a=\"<\"/>", "not well-formed (invalid token)", 1},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    XmlReader reader(recorder);
    try {
      reader.feed(c.document);
      reader.finish();
      // Reached only when neither call threw.
      ADD_FAILURE() << c.document;
    } catch (const XmlReader::XmlError& e) {
      EXPECT_EQ(e.message, c.error) << c.document;
      EXPECT_EQ(e.line, c.line) << c.document;
    }
  }
}

}  // namespace
}  // namespace orbenal::convert
