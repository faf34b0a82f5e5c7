#include "common/ui/cNDS_Query.h"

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
  m_Spare2[0] = 0;
  m_Spare2[1] = 0;
  m_bForceDisplayText = false;
  m_TextureName.Empty();
  m_TextureName2.Empty();
  m_bTextureFlag = false;
  m_Text2.Empty();
  m_Flags &= ~3u;
  m_DisplayText = "-";
  m_bDisplayTextLiteral = false;
}

XID cNDS_Query::GetContextOfType(uint16_t uType) const {
  return m_ContextID.GetType() == uType ? m_ContextID : XID();
}

void cNDS_Query::SetTexture(XID textureID) {
  m_TextureID = textureID;
  m_TextureRect[0] = 0.0f;
  m_TextureRect[1] = 0.0f;
  m_TextureRect[2] = 1.0f;
  m_TextureRect[3] = 1.0f;
  // The UI resource table keeps no texture rectangles by id yet, so a
  // valid texture shows whole; anything else shows the blank texture.
  if (!textureID.IsValid()) SetBlankTexture();
}

void cNDS_Query::SetBlankTexture() { m_TextureID = XID(kTextureType, kBlankTextureIndex); }
