// The JSON blob of the baked world's sections: a u32 byte count (little-
// endian), then that many bytes of compact JSON text ending in a line feed.
#pragma once

#include <cstdint>
#include <string>

class IXStream;
namespace Json {
class Value;
}

namespace WS_JsonBlob {

// The largest blob a reader accepts (a world's text sections are far
// smaller; a larger count is a damaged file).
inline constexpr uint32_t kMaxBytes = 16u * 1024u * 1024u;

// Writes the value as compact text with its count; true when every byte
// was written.
bool Write(IXStream* pStream, const Json::Value& value);
// Reads the count and the text and parses all but the last byte (the
// writer's line feed), keeping comments. A count of 0 gives an empty
// value; a count beyond the bytes present or above kMaxBytes is refused
// (false, nothing consumed beyond the count). A text that does not parse
// gives a null value and true: the caller keeps its defaults.
bool Read(IXStream* pStream, Json::Value& value);

}  // namespace WS_JsonBlob
