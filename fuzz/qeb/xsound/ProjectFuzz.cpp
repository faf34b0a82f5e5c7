// An event project is read whole or refused with a reason; what is read
// holds only events with names, categories 0..9, files below the media
// folder and parameter ranges in order.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qeb/xsound/XAudioProject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XAudioProject project;
  std::string strError;
  if (!project.Parse(reinterpret_cast<const char*>(data), size, strError)) {
    if (strError.empty() || project.GetEventCount() != 0) std::abort();
    return 0;
  }
  if (project.GetName().empty()) std::abort();
  for (size_t g = 0; project.GetGroup(static_cast<int32_t>(g)) != nullptr; ++g) {
    for (const XAudioEventDef* pEvent : project.GetGroupEvents(static_cast<int32_t>(g))) {
      if (pEvent == nullptr || pEvent->m_uCategory > 9 || pEvent->m_Path.empty()) std::abort();
      if (project.FindEvent(pEvent->m_Path.c_str()) != pEvent) std::abort();
      for (const std::string& strFile : pEvent->m_Files)
        if (strFile.empty() || strFile[0] == '/' || strFile.find("..") == 0) std::abort();
      for (const XAudioEventDef::Parameter& p : pEvent->m_Parameters)
        if (!(p.m_fMin <= p.m_fMax)) std::abort();
    }
  }
  return 0;
}
