// Base64 of the web services (RFC 4648 alphabet, "=" padding, no line
// breaks). Unlike the XML object streams' base64, decoding stops at the
// first character outside the alphabet (a line break, a blank, a zero byte)
// or at the first "=": what follows is not part of the value.
#pragma once

#include <cstddef>
#include <string>

std::string QebBase64Encode(const void* pBytes, size_t uLength);
inline std::string QebBase64Encode(const std::string& bytes) { return QebBase64Encode(bytes.data(), bytes.size()); }
// Four characters give three bytes; a final group of two or three gives one
// or two; a single leftover character gives nothing.
std::string QebBase64Decode(const char* pszText, size_t uLength);
inline std::string QebBase64Decode(const std::string& text) { return QebBase64Decode(text.data(), text.size()); }
