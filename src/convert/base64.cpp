/*
 * Converts between bytes and standard Base64 text. Decoding looks each character up in a 256-entry
 * table built at compile time, which maps alphabet characters to their 6-bit values and marks
 * blanks, '=' and anything else with values from 64 up. A fast loop takes whole groups of four
 * data characters, and a loop of one character at a time handles blanks, padding and the tail.
 */
#include "convert/base64.h"

#include <array>
#include <cstdint>

#include "core/assert.h"

namespace orbenal::convert {
namespace {

constexpr const char* kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kSkip = 64;
constexpr uint8_t kPad = 65;
constexpr uint8_t kBad = 66;

constexpr std::array<uint8_t, 256> makeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& value : table) value = kBad;
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
  for (char c : {' ', '\t', '\r', '\n'}) table[static_cast<unsigned char>(c)] = kSkip;
  table['='] = kPad;
  return table;
}

constexpr std::array<uint8_t, 256> kTable = makeTable();

}  // namespace

bool decodeBase64(std::string_view text, std::string& bytes) {
  // Room for the most bytes the text could give, three for each four characters plus a partial
  // group; the string is cut at the end to what was written.
  bytes.resize(text.size() / 4 * 3 + 3);
  char* out = bytes.data();
  const char* const outEnd = bytes.data() + bytes.size();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t i = 0;
  uint32_t group = 0;
  int count = 0;
  int padding = 0;
  while (i < size) {
    // Whole groups of four data characters, the usual case, without a test per character.
    while (count == 0 && padding == 0 && i + 4 <= size) {
      const uint32_t a = kTable[in[i]], b = kTable[in[i + 1]], c = kTable[in[i + 2]],
                     d = kTable[in[i + 3]];
      // Every mark is 64 or more, so a single OR shows whether any of the four characters is not
      // data; the slower loop then takes over from that group.
      if ((a | b | c | d) >= 64) break;
      const uint32_t whole = a << 18 | b << 12 | c << 6 | d;
      ORBENAL_ASSERT(outEnd - out >= 3);
      out[0] = static_cast<char>(whole >> 16);
      out[1] = static_cast<char>(whole >> 8);
      out[2] = static_cast<char>(whole);
      out += 3;
      i += 4;
    }
    if (i >= size) break;
    const uint8_t value = kTable[in[i++]];
    // Blanks are skipped even after padding, but a data character after '=' is refused below.
    if (value == kSkip) continue;
    if (value == kBad) return false;
    if (value == kPad) {
      ++padding;
      continue;
    }
    if (padding > 0) return false;  // data after the padding
    group = (group << 6) | value;
    if (++count == 4) {
      ORBENAL_ASSERT(outEnd - out >= 3);
      *out++ = static_cast<char>(group >> 16);
      *out++ = static_cast<char>(group >> 8);
      *out++ = static_cast<char>(group);
      group = 0;
      count = 0;
    }
  }
  // One leftover character carries only 6 bits, less than a byte. Padding, when present, must fill
  // the last group to four, two data characters with "==" or three with "="; text without any
  // padding is accepted too.
  if (count == 1 || padding > 2 || (padding > 0 && count + padding != 4)) return false;
  // Two characters hold 12 bits, one byte and 4 spare bits; three hold 18 bits, two bytes and 2
  // spare bits.
  if (count == 2) *out++ = static_cast<char>(group >> 4);
  if (count == 3) {
    *out++ = static_cast<char>(group >> 10);
    *out++ = static_cast<char>(group >> 2);
  }
  bytes.resize(static_cast<size_t>(out - bytes.data()));
  return true;
}

std::string encodeBase64(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() / 3 * 4 + 4);
  // Each pass turns three bytes into four characters; a last chunk of one byte ends in "==", and
  // one of two bytes in "=".
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (i + 1 < bytes.size())
      group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return text;
}

}  // namespace orbenal::convert
