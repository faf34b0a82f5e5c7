#include "qeb/qebplatform/QebPlatformCommonImpl.h"

namespace QebPlatform {

bool CommonImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Common || ObjectImpl::IsKindOf(eClassId);
}

void CommonImpl::Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict) {
  m_pConfig = pConfig;
  m_pDict = pDict;
}

}  // namespace QebPlatform
