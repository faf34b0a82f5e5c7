/*
 * Reads a movie source line by line into the fields of a MovieSource. Load takes in the whole file
 * and hands it to Parse, which cuts each line at its first '=' and checks the value by the kind
 * its key takes. Values are stored as they are met, so a failed parse keeps what the earlier lines
 * set, and a key that is not given leaves its field as it was.
 */
#include "tools/movie/MovieSource.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& str) {
  const size_t uFirst = str.find_first_not_of(" \t\r");
  if (uFirst == std::string::npos) return std::string();
  const size_t uLast = str.find_last_not_of(" \t\r");
  return str.substr(uFirst, uLast - uFirst + 1);
}

// A whole number written in the C locale's way; false for anything else.
bool ReadNumber(const std::string& strValue, double& rd) {
  if (strValue.empty()) return false;
  char* pEnd = nullptr;
  errno = 0;
  const double d = std::strtod(strValue.c_str(), &pEnd);
  // strtod stops at the first character it cannot use, so "25fps" fails the pEnd test; "inf" and
  // "nan" convert without an error and are turned away by isfinite.
  if (errno != 0 || pEnd != strValue.c_str() + strValue.size() || !std::isfinite(d)) return false;
  rd = d;
  return true;
}

// "..." with no quote inside; false for anything else.
bool ReadText(const std::string& strValue, std::string& rOut) {
  // A lone quote is both front and back, so the size test has to come first: 1 - 2 would wrap in
  // the substr below.
  if (strValue.size() < 2 || strValue.front() != '"' || strValue.back() != '"') return false;
  const std::string strInner = strValue.substr(1, strValue.size() - 2);
  if (strInner.find('"') != std::string::npos || strInner.size() > MovieSource::kMaxText) return false;
  rOut = strInner;
  return true;
}

}  // namespace

bool MovieSource::Parse(const std::string& strText, const std::string& strName, std::string* pError) {
  std::istringstream in(strText);
  std::string strLine;
  int iLine = 0;
  auto fail = [&](const std::string& strWhy) {
    if (pError) *pError = strName + ":" + std::to_string(iLine) + ": " + strWhy;
    return false;
  };
  while (std::getline(in, strLine)) {
    ++iLine;
    const std::string strTrimmed = Trim(strLine);
    if (strTrimmed.empty() || strTrimmed[0] == '#') continue;
    const size_t uEquals = strTrimmed.find('=');
    if (uEquals == std::string::npos) return fail("expected 'Key = value'");
    const std::string strKey = Trim(strTrimmed.substr(0, uEquals));
    const std::string strValue = Trim(strTrimmed.substr(uEquals + 1));
    if (strKey == "Painter" || strKey == "Title" || strKey == "Maker") {
      std::string strRead;
      if (!ReadText(strValue, strRead))
        return fail("'" + strKey + "' takes a text in double quotes of at most " + std::to_string(kMaxText) +
                    " bytes");
      if (strKey == "Title")
        m_strTitle = strRead;
      else if (strKey == "Maker")
        m_strMaker = strRead;
      else if (strRead == "TestPattern")
        m_ePainter = Painter::kTestPattern;
      else if (strRead == "Title")
        m_ePainter = Painter::kTitle;
      else
        return fail("unknown painter '" + strRead + "'");
      continue;
    }
    double d = 0.0;
    // The bound keeps the casts below inside int32_t; they cut fractions, so 29.97 is stored as
    // 29.
    if (!ReadNumber(strValue, d) || std::fabs(d) > 1.0e9) return fail("'" + strKey + "' takes a number");
    if (strKey == "Width")
      m_Settings.m_iWidth = static_cast<int32_t>(d);
    else if (strKey == "Height")
      m_Settings.m_iHeight = static_cast<int32_t>(d);
    else if (strKey == "Rate")
      m_Settings.m_iRate = static_cast<int32_t>(d);
    else if (strKey == "Frames")
      m_Settings.m_iFrames = static_cast<int32_t>(d);
    else if (strKey == "Tone")
      m_Settings.m_fToneHz = static_cast<float>(d);
    else
      return fail("unknown key '" + strKey + "'");
  }
  if (m_ePainter == Painter::kTitle && m_strTitle.empty()) {
    iLine = 0;
    return fail("the title card needs a 'Title'");
  }
  return true;
}

bool MovieSource::Load(const std::string& strPath, std::string* pError) {
  std::ifstream in(strPath, std::ios::binary);
  if (!in) {
    if (pError) *pError = strPath + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), strPath, pError);
}
