// The bytes of a file, read in one go; empty when it cannot be read. (A
// string built through stream iterators takes a call per byte, which in
// the sanitised build costs seconds for a baked world.)
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

inline std::string FileBytes(const std::filesystem::path& path) {
  std::string bytes;
  std::FILE* pFile = std::fopen(path.c_str(), "rb");
  if (pFile == nullptr) return bytes;
  // The size when the file tells it; a stream that does not (a pipe) is
  // read to its end all the same.
  std::error_code error;
  const auto uSize =
      std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
  if (!error && uSize > 0) bytes.reserve(static_cast<size_t>(uSize));
  char buffer[65536];
  for (size_t uRead; (uRead = std::fread(buffer, 1, sizeof buffer, pFile)) > 0;) bytes.append(buffer, uRead);
  std::fclose(pFile);
  return bytes;
}

}  // namespace test_support
