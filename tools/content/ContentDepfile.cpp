/*
 * Builds the depfile text in memory and writes it only when the file on disk differs, so an
 * unchanged run leaves the file and its timestamp alone.
 */
#include "tools/content/ContentDepfile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string ContentDepfilePath(const std::string& strPath) {
  std::string strOut;
  for (const char c : std::filesystem::absolute(strPath).lexically_normal().generic_string()) {
    if (c == ' ' || c == '#' || c == '\\') strOut += '\\';
    strOut += c;
  }
  return strOut;
}

}  // namespace

namespace Content {

std::string DepfileText(const std::string& strMade, const std::vector<std::string>& sources) {
  std::string strText = ContentDepfilePath(strMade) + ":";
  // Each source goes on a continued line, so the whole list stays one rule; with no sources the
  // text is just the made path and a colon.
  for (const std::string& strSource : sources) strText += " \\\n  " + ContentDepfilePath(strSource);
  return strText + "\n";
}

bool WriteDepfile(const std::string& strDepfile, const std::string& strMade,
                  const std::vector<std::string>& sources) {
  const std::string strText = DepfileText(strMade, sources);
  std::error_code error;
  const std::filesystem::path path(strDepfile);
  // Only a file is read back or written over (not a folder of that name).
  if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) return false;
  if (std::filesystem::is_regular_file(path, error)) {
    std::ifstream in(strDepfile, std::ios::binary);
    if (in && std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == strText)
      return true;
  }
  // A failure here is not checked; the stream below then cannot open, and the function returns
  // false.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(strDepfile, std::ios::binary | std::ios::trunc);
  out << strText;
  return static_cast<bool>(out);
}

}  // namespace Content
