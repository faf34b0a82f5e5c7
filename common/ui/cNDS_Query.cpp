/*
 * Carries a request to a data callback and its answer back, starting from defaults that Reset
 * restores. Texture answers always go through a lookup in the UI resource system, with the blank
 * texture as the fallback.
 */
#include "common/ui/cNDS_Query.h"

#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DP.h"
#include "qeb/xbase/QebAssert.h"

void cNDS_Query::Reset() {
  m_pItem = nullptr;
  m_pStore = nullptr;
  m_bTokenResolved = false;
  m_Value = 0;
  m_Value2 = 0;
  m_ResultID.Clear();
  m_ContextID.Clear();
  m_TextureID.Clear();
  m_TextureParam = 0;
  for (XID& id : m_ExtraIDs) id.Clear();
  m_ExtraValue = 0;
  m_TextureMode = 0;
  m_TextureRect[0] = 0.0f;
  m_TextureRect[1] = 0.0f;
  m_TextureRect[2] = 1.0f;
  m_TextureRect[3] = 1.0f;
  m_Index = 0;
  m_Spare = 0;
  m_ColourCode = -1;
  m_bColourCodeSet = false;
  m_Spare2[0] = 0;
  m_Spare2[1] = 0;
  m_bForceDisplayText = false;
  m_TextureName.Empty();
  m_TextureName2.Empty();
  m_bTextureFlag = false;
  m_Text2.Empty();
  // Clears the three request bits by name; other bits of m_Flags survive a reset.
  m_Flags &= ~(NDSQUERY_USER_ACTION | NDSQUERY_SEND_CHOICE | NDSQUERY_NOTHING_UNTIL_DATA);
  m_DisplayText = "-";
  m_bDisplayTextLiteral = false;
}

XID cNDS_Query::GetContextOfType(uint16_t uType) const {
  if (m_ContextID.GetType() == uType) return m_ContextID;
  return m_pItem ? m_pItem->GetNDSID().FindContextOfType(uType, m_pItem) : XID();
}

namespace cNDS_QueryDetail {
// The UV rectangle of a texture the UI resource system knows; false for
// any other id.
bool CopyTextureRect(XID textureID, float (&afRect)[4]) {
  // The type test makes the downcast below valid. On any false return the caller's rectangle is
  // untouched.
  if (!textureID.IsValid() || textureID.GetType() != cRM_System::kTypeTexture) return false;
  const auto* pTexture = static_cast<const cRM_Texture*>(cRM_System::GetInstance()->GetResource(textureID));
  if (!pTexture) return false;
  for (int i = 0; i < 4; ++i) afRect[i] = pTexture->GetTexRect()[i];
  return true;
}
}  // namespace cNDS_QueryDetail

void cNDS_Query::SetTexture(XID textureID) {
  m_TextureID = textureID;
  // The full rectangle is set first so that it remains if even the blank texture cannot be found;
  // a known texture then overwrites it with its own UVs.
  m_TextureRect[0] = 0.0f;
  m_TextureRect[1] = 0.0f;
  m_TextureRect[2] = 1.0f;
  m_TextureRect[3] = 1.0f;
  if (!cNDS_QueryDetail::CopyTextureRect(textureID, m_TextureRect)) SetBlankTexture();
}

void cNDS_Query::SetBlankTexture() {
  m_TextureID = XID(kTextureType, kBlankTextureIndex);
  // On failure the blank id stays stored and the rectangle keeps its earlier values.
  if (!cNDS_QueryDetail::CopyTextureRect(m_TextureID, m_TextureRect))
    QebAssertFailed(__FILE__, __LINE__, "pRes != NULL && \"You need to define the blank texture for the UI\"");
}
