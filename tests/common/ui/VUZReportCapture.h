// The front end's reports (VUZ_Error, VUZ_Warning, VUZ_Print) kept while
// an instance lives: the output hook is taken and given back.
#pragma once

#include <string>
#include <vector>

#include "common/ui/cVUZ_Report.h"

namespace vuztest {

class ReportCapture {
 public:
  ReportCapture() : m_pfnPrevious(VUZ_SetOutputHook(&Keep)) {
    Lines().clear();
  }
  ~ReportCapture() { VUZ_SetOutputHook(m_pfnPrevious); }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  bool Has(const char* pszPart) const {
    for (const std::string& str : Lines())
      if (str.find(pszPart) != std::string::npos) return true;
    return false;
  }
  size_t Count(const char* pszPart) const {
    size_t n = 0;
    for (const std::string& str : Lines()) n += str.find(pszPart) != std::string::npos ? 1u : 0u;
    return n;
  }
  std::string Last() const { return Lines().empty() ? std::string() : Lines().back(); }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> s_Lines;
    return s_Lines;
  }
  static void Keep(const char* psz) { Lines().emplace_back(psz ? psz : ""); }

  VUZ_OutputHook m_pfnPrevious;
};

}  // namespace vuztest
