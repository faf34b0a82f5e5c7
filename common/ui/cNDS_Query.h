// cNDS_Query: one request from an item's binding to a field's data
// callback, and the callback's answer (texts, numbers, an id, a texture).
//
// The primers' own names for the members, and the members they are:
//   m_TextKey         m_TitleToken          m_iListIndex      m_Index
//   m_bTextResolved   m_bTokenResolved      m_Colour          m_ColourCode
//   m_iValue          m_Value               m_bForceText      m_bForceDisplayText
//   m_iSecondValue    m_Value2              m_ObjectName      m_TextureName
//   m_ValueID         m_ResultID            m_ObjectText      m_TextureName2
//   m_ObjectID        m_TextureParam        m_bObjectFlag     m_bTextureFlag
//                     (the 32 bits of an XID)
//   m_iTextureMode    m_TextureMode         m_ExtraText       m_Text2
//   m_UV              m_TextureRect         m_Text            m_DisplayText
//   m_bTextTranslated m_bDisplayTextLiteral
// m_pItem, m_pStore, m_ContextID, m_TextureID and m_Flags keep their names.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"
#include "common/ui/cVUZ_String.h"

class cVI2_2DP;
class cNDS_Store;

class cNDS_Query {
 public:
  // The UI's texture resources and the blank one every empty picture shows.
  static constexpr uint16_t kTextureType = 9003;
  static constexpr uint16_t kBlankTextureIndex = 141;
  // Bit 0 of m_Flags: the user has just activated or changed the item (an
  // accept on it); the primer writes the user's choice into the game, then
  // answers as on a read.
  static constexpr uint32_t NDSQUERY_USER_ACTION = 1u << 0;
  // Bit 1: a drop-down sends its chosen id (in m_ContextID) to a second
  // field; the user-action bit is clear.
  static constexpr uint32_t NDSQUERY_SEND_CHOICE = 1u << 1;
  // Bit 2, set by a primer that answers 0 because the data it reads does
  // not exist yet: its answer stays nothing, for any item, context or
  // request bits, until the data system's data stamp moves
  // (cNDS_System::NoteDataAppeared). The item keeps its data dirty, as
  // after any answer of 0, but is not asked again before the stamp moves.
  static constexpr uint32_t NDSQUERY_NOTHING_UNTIL_DATA = 1u << 2;

  cNDS_Query() { Reset(); }
  ~cNDS_Query() = default;
  cNDS_Query(const cNDS_Query&) = delete;
  cNDS_Query& operator=(const cNDS_Query&) = delete;

  // Every member to its default; the display text becomes "-" and the
  // title token keeps its text.
  void Reset();
  // The context id when it has that type, else the item's own context of
  // that type; the null id without an item.
  XID GetContextOfType(uint16_t uType) const;
  // Stores the id with the whole texture as the rectangle; a null id shows
  // the blank texture.
  void SetTexture(XID textureID);
  void SetBlankTexture();

  cVI2_2DP* m_pItem = nullptr;
  cNDS_Store* m_pStore = nullptr;
  cVUZ_String m_TitleToken;
  bool m_bTokenResolved = false;
  int32_t m_Value = 0;
  int32_t m_Value2 = 0;
  XID m_ResultID;
  XID m_ContextID;
  XID m_TextureID;
  int32_t m_TextureParam = 0;
  XID m_ExtraIDs[5];
  int32_t m_ExtraValue = 0;
  int32_t m_TextureMode = 0;
  float m_TextureRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  int32_t m_Index = 0;
  int32_t m_Spare = 0;
  int32_t m_ColourCode = -1;
  // The answer gave a colour: -1 is also opaque white, which a field that
  // sets it means (an item turning white again after red).
  bool m_bColourCodeSet = false;
  int32_t m_Spare2[2] = {0, 0};
  bool m_bForceDisplayText = false;
  cVUZ_String m_TextureName;
  cVUZ_String m_TextureName2;
  bool m_bTextureFlag = false;
  cVUZ_String m_Text2;
  uint32_t m_Flags = 0;
  cVUZ_String m_DisplayText;
  bool m_bDisplayTextLiteral = false;
};
