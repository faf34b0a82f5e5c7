// The item's JSON block: "general", "flags", "nds", "focus",
// "m_pEventSystem" and "sound".
#include <json/json.h>

#include <cstdio>

#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_Report.h"

namespace cVI2_2DPJsonDetail {
using cVI2_JsonRead::Member;
// One row serves both directions: SaveJSON writes the bit under the key and LoadJSON reads it
// back, so a new row extends both at once. The focused, scissorable and overlay bits have no row
// because they are handled by hand.
struct FlagKey {
  const char* pszKey;
  uint32_t uBit;
};
// The property bits of "flags", in the order of the block.
constexpr FlagKey kFlagKeys[] = {
    {"m_bClickable", cVI2_2DP::kFlagClickable},
    {"m_bFocusable", cVI2_2DP::kFlagFocusable},
    {"m_bAlwaysFocusable", cVI2_2DP::kFlagAlwaysFocusable},
    {"m_bActive", cVI2_2DP::kFlagActive},
    {"m_bParentActive", cVI2_2DP::kFlagParentActive},
    {"m_bClicked", cVI2_2DP::kFlagClicked},
    {"m_bOriginCentre", cVI2_2DP::kFlagOriginCentre},
    {"m_bInvisible", cVI2_2DP::kFlagInvisible},
    {"m_bEditable", cVI2_2DP::kFlagEditable},
    {"m_bIsRoot", cVI2_2DP::kFlagRoot},
    {"m_bInheritPos", cVI2_2DP::kFlagInheritPos},
    {"m_bInheritScale", cVI2_2DP::kFlagInheritScale},
    {"m_bInheritRotation", cVI2_2DP::kFlagInheritRotation},
    {"m_bInheritColour", cVI2_2DP::kFlagInheritColour},
    {"m_bInheritScissor", cVI2_2DP::kFlagInheritScissor},
    {"m_bAnimatable", cVI2_2DP::kFlagAnimatable},
    {"m_bAnimTouchStart", cVI2_2DP::kFlagAnimTouchStart},
    {"m_bBlendable", cVI2_2DP::kFlagBlendable},
    {"m_bNormalBlend", cVI2_2DP::kFlagNormalBlend},
};
// The position in this array and in kBlockedKeys is the index into m_FocusLinkID and
// m_bFocusLinkBlocked: 0 left, 1 right, 2 up, 3 down. Reordering one array alone would attach
// saved links to the wrong direction.
const char* const kLinkKeys[4] = {"m_FocusLinkLeftID", "m_FocusLinkRightID", "m_FocusLinkUpID", "m_FocusLinkDownID"};
const char* const kBlockedKeys[4] = {"m_bFocusLinkLeftBlocked", "m_bFocusLinkRightBlocked", "m_bFocusLinkUpBlocked",
                                     "m_bFocusLinkDownBlocked"};
// Corners are keyed by text, which makes the colour block a JSON object and not an array. The
// table has to cover kCorners entries.
const char* const kCornerKeys[4] = {"0", "1", "2", "3"};

void WriteColours(Json::Value& out, cVI2_ColourSet& colours) {
  for (int i = 0; i < cVI2_ColourSet::kCorners; ++i) {
    const cVI2_Colour& c = colours.GetCorner(i);
    Json::Value& corner = out[kCornerKeys[i]];
    corner["r"] = static_cast<double>(c.r);
    corner["g"] = static_cast<double>(c.g);
    corner["b"] = static_cast<double>(c.b);
    corner["a"] = static_cast<double>(c.a);
  }
}

// Every corner is overwritten from the block; no path here keeps the colour a corner had before.
void ReadColours(const Json::Value& in, cVI2_ColourSet& colours) {
  for (int i = 0; i < cVI2_ColourSet::kCorners; ++i) {
    const Json::Value& corner = Member(in, kCornerKeys[i]);
    colours.SetCorner(i, cVI2_Colour{cVI2_JsonRead::Float(Member(corner, "r")), cVI2_JsonRead::Float(Member(corner, "g")),
                                     cVI2_JsonRead::Float(Member(corner, "b")), cVI2_JsonRead::Float(Member(corner, "a"))});
  }
}
}  // namespace cVI2_2DPJsonDetail

using namespace cVI2_2DPJsonDetail;
using cVI2_JsonRead::Member;

// Fills value in place. The style, event system and click sound are written only when the item has
// them, so their keys may be absent; the other keys are always present. The key names are the
// contract with LoadJSON and must change in both places together.
bool cVI2_2DP::SaveJSON(Json::Value& value) {
  Json::Value& general = value["general"];
  general["m_id"] = m_ID.ToU32();
  // A null name is written as "" (the string constructor needs a text).
  general["m_Name"] = m_Name.c_str();
  Json::Value& rect = general["m_Rect"];
  // JSON reals are held as double. Widening a float is exact, so the stored number carries the
  // full float value.
  rect["x"] = static_cast<double>(m_Rect[0]);
  rect["y"] = static_cast<double>(m_Rect[1]);
  rect["w"] = static_cast<double>(m_Rect[2]);
  rect["h"] = static_cast<double>(m_Rect[3]);
  general["m_ParentID"] = m_ParentID;
  general["m_FinalPos"]["x"] = static_cast<double>(m_FinalPos[0]);
  general["m_FinalPos"]["y"] = static_cast<double>(m_FinalPos[1]);
  general["m_Scale"]["x"] = static_cast<double>(m_Scale.x);
  general["m_Scale"]["y"] = static_cast<double>(m_Scale.y);
  general["m_Scale"]["z"] = static_cast<double>(m_Scale.z);
  general["m_Angle"] = static_cast<double>(m_Angle);
  general["m_ResID"] = m_ResID;
  general["m_Layer"] = m_Layer;
  general["m_AnimLerp"] = static_cast<double>(m_AnimLerp);
  general["m_AnimDir"] = static_cast<double>(m_AnimDir);
  general["m_SideLockX"] = m_SideLockX;
  general["m_SideLockY"] = m_SideLockY;
  // These two bits sit under "general" and not under "flags", and LoadJSON looks for them here as
  // well.
  general["m_bScissorable"] = (m_Flags & kFlagScissorable) != 0;
  general["m_bNeedsOverlay"] = (m_Flags & kFlagOverlay) != 0;
  // A block without this key loads with the style "Normal".
  if (m_Style.IsNotEmpty()) general["m_Style"] = m_Style.c_str();
  WriteColours(general["m_Colours"], m_Colours);
  WriteColours(general["m_FinalColours"], m_FinalColours);

  Json::Value& flags = value["flags"];
  // Written for the record only: LoadJSON does not read this key and clears the bit instead.
  flags["m_bFocused"] = (m_Flags & kFlagFocused) != 0;
  // Comparing the masked value with 0 stores a JSON boolean and not the raw bit number.
  for (const FlagKey& key : kFlagKeys) flags[key.pszKey] = (m_Flags & key.uBit) != 0;
  flags["m_bAnchorX"] = m_bAnchorX != 0;
  flags["m_bAnchorY"] = m_bAnchorY != 0;
  flags["m_bIgnoreAspectRatio"] = m_bIgnoreAspectRatio != 0;

  Json::Value& nds = value["nds"];
  nds["m_NDSGlobalContext"] = m_NDSGlobalContext;
  nds["m_NDSDataMaxElements"] = m_NDSDataMaxElements;
  nds["m_NDSDataIndex"] = m_NDSDataIndex;
  nds["m_bNDSMustPrime"] = m_bNDSMustPrime != 0;
  m_NDSID.SaveJSON(nds["m_NDSID"]);

  Json::Value& focus = value["focus"];
  focus["m_FocusGroup"] = m_FocusGroup;
  focus["m_FocusOrder"] = m_FocusOrder;
  focus["m_bDirtyOnFocus"] = m_bDirtyOnFocus != 0;
  for (int i = 0; i < 4; ++i) {
    focus[kLinkKeys[i]] = m_FocusLinkID[i];
    focus[kBlockedKeys[i]] = m_bFocusLinkBlocked[i] != 0;
  }
  focus["m_bFocusCasting"] = m_bFocusCasting != 0;
  focus["m_ModifiedLockGroup"] = m_ModifiedLockGroup;

  // Indexing a JSON object with a new key creates that key, so the test has to come first; without
  // it an item with no event system would still get a null entry. The sound block below is guarded
  // for the same reason.
  if (m_pEventSystem) m_pEventSystem->SaveJSON(value["m_pEventSystem"]);
  if (m_SoundName_Clicked.IsNotEmpty()) value["sound"]["m_SoundName_Clicked"] = m_SoundName_Clicked.c_str();
  return true;
}

// Takes a block in the shape SaveJSON writes and replaces the item's state with it. Most fields
// are overwritten without looking at their old value; the event system and the click sound are
// touched only when the block has content for them.
bool cVI2_2DP::LoadJSON(const Json::Value& value) {
  const Json::Value& general = Member(value, "general");
  const Json::Value& name = Member(general, "m_Name");
  // A block without a string name keeps the item unnamed.
  SetName(name.isString() ? name.asCString() : nullptr);
  const uint32_t uID = cVI2_JsonRead::UInt(Member(general, "m_id"));
  // The block holds a single id, and both of the item's ids are set from it.
  SetID(XID::FromU32(uID));
  SetSecondID(XID::FromU32(uID));
  SetParentID(cVI2_JsonRead::UInt(Member(general, "m_ParentID")));
  SetResID(cVI2_JsonRead::UInt(Member(general, "m_ResID")));
  const Json::Value& rect = Member(general, "m_Rect");
  m_Rect[0] = cVI2_JsonRead::Float(Member(rect, "x"));
  m_Rect[1] = cVI2_JsonRead::Float(Member(rect, "y"));
  m_Rect[2] = cVI2_JsonRead::Float(Member(rect, "w"));
  m_Rect[3] = cVI2_JsonRead::Float(Member(rect, "h"));
  const Json::Value& finalPos = Member(general, "m_FinalPos");
  m_FinalPos[0] = cVI2_JsonRead::Float(Member(finalPos, "x"));
  m_FinalPos[1] = cVI2_JsonRead::Float(Member(finalPos, "y"));
  const Json::Value& scale = Member(general, "m_Scale");
  m_Scale = XVector3f{cVI2_JsonRead::Float(Member(scale, "x")), cVI2_JsonRead::Float(Member(scale, "y")), cVI2_JsonRead::Float(Member(scale, "z"))};
  m_Angle = cVI2_JsonRead::Float(Member(general, "m_Angle"));
  SetLayer(cVI2_JsonRead::Int(Member(general, "m_Layer")), true);
  m_AnimLerp = cVI2_JsonRead::Float(Member(general, "m_AnimLerp"));
  m_AnimDir = cVI2_JsonRead::Float(Member(general, "m_AnimDir"));
  m_AnimSpeed = cVI2_JsonRead::Float(Member(general, "m_AnimSpeed"));
  m_SideLockX = cVI2_JsonRead::Int(Member(general, "m_SideLockX"));
  m_SideLockY = cVI2_JsonRead::Int(Member(general, "m_SideLockY"));
  // The default goes in first and stays when the key is null. A string then replaces it, and a
  // value of another type, such as the number 5, leaves the style empty.
  m_Style = "Normal";
  const Json::Value& style = Member(general, "m_Style");
  if (!style.isNull()) m_Style = style.isString() ? style.asCString() : "";
  WriteFlag(kFlagScissorable, cVI2_JsonRead::Bool(Member(general, "m_bScissorable")));
  WriteFlag(kFlagOverlay, cVI2_JsonRead::Bool(Member(general, "m_bNeedsOverlay")));
  ReadColours(Member(general, "m_Colours"), m_Colours);
  ReadColours(Member(general, "m_FinalColours"), m_FinalColours);

  // A loaded item starts unfocused and unselected, even if it was saved with "m_bFocused" true.
  m_Flags &= ~(kFlagFocused | kFlagSelected);
  const Json::Value& flags = Member(value, "flags");
  // Each row either sets or clears its bit, so no earlier state of these flags survives the load.
  for (const FlagKey& key : kFlagKeys) WriteFlag(key.uBit, cVI2_JsonRead::Bool(Member(flags, key.pszKey)));
  m_bAnchorX = cVI2_JsonRead::Bool(Member(flags, "m_bAnchorX")) ? 1 : 0;
  m_bAnchorY = cVI2_JsonRead::Bool(Member(flags, "m_bAnchorY")) ? 1 : 0;
  m_bIgnoreAspectRatio = cVI2_JsonRead::Bool(Member(flags, "m_bIgnoreAspectRatio")) ? 1 : 0;

  const Json::Value& nds = Member(value, "nds");
  m_NDSGlobalContext = cVI2_JsonRead::UInt(Member(nds, "m_NDSGlobalContext"));
  m_NDSDataMaxElements = cVI2_JsonRead::Int(Member(nds, "m_NDSDataMaxElements"));
  m_NDSDataIndex = cVI2_JsonRead::Int(Member(nds, "m_NDSDataIndex"));
  m_bNDSMustPrime = cVI2_JsonRead::Bool(Member(nds, "m_bNDSMustPrime")) ? 1 : 0;
  m_NDSID.LoadJSON(Member(nds, "m_NDSID"));

  const Json::Value& focus = Member(value, "focus");
  // The group and the order are kept in 16 bits, so values must lie within -32768..32767; 40000,
  // for example, would become -25536.
  m_FocusGroup = static_cast<int16_t>(cVI2_JsonRead::Int(Member(focus, "m_FocusGroup")));
  m_FocusOrder = static_cast<int16_t>(cVI2_JsonRead::Int(Member(focus, "m_FocusOrder")));
  m_bDirtyOnFocus = cVI2_JsonRead::Bool(Member(focus, "m_bDirtyOnFocus")) ? 1 : 0;
  // Uses the same index and key tables as the saving loop, so each link returns to the direction
  // it came from.
  for (int i = 0; i < 4; ++i) {
    m_FocusLinkID[i] = cVI2_JsonRead::UInt(Member(focus, kLinkKeys[i]));
    m_bFocusLinkBlocked[i] = cVI2_JsonRead::Bool(Member(focus, kBlockedKeys[i])) ? 1 : 0;
  }
  m_bFocusCasting = cVI2_JsonRead::Bool(Member(focus, "m_bFocusCasting")) ? 1 : 0;
  m_ModifiedLockGroup = cVI2_JsonRead::UInt(Member(focus, "m_ModifiedLockGroup"));

  const Json::Value& events = Member(value, "m_pEventSystem");
  // Null, {} and [] all count as no events. The item is then not given an event system just for
  // loading, and one it already has is left as it is.
  if (!events.isNull() && !((events.isObject() || events.isArray()) && events.empty())) {
    if (cVI2_2DEventSys* pEvents = GetOrCreateEventSystem()) pEvents->LoadJSON(events);
  }
  const Json::Value& sound = Member(Member(value, "sound"), "m_SoundName_Clicked");
  // A missing, non-string or empty name leaves the current click sound in place.
  if (sound.isString() && sound.asString().size()) m_SoundName_Clicked = sound.asCString();
  // Many fields above are assigned directly and not through setters, so the item is marked dirty
  // once, after all of them hold their new values.
  MarkDirty(0x3F);
  return true;
}

// Writes the item and its subtree as a flat list, parents before children. iCounter is shared by
// the whole recursion and gives each block its key. Starting from 0, a root with children A and B,
// where A has a child C, gives "1" root, "2" A, "3" C, "4" B. The nesting itself is not stored;
// only "m_ParentID" in each block refers to the parent.
bool cVI2_2DP::SaveTree(Json::Value& listOwner, int32_t& iCounter) {
  Json::Value block(Json::objectValue);
  // Leaving before the counter moves keeps the numbering free of gaps. The children of an item
  // that fails are not written either.
  if (!SaveJSON(block)) {
    VUZ_Warning("Problem saving Scene Node [%s]", GetName());
    return false;
  }
  ++iCounter;
  // Room enough for any 32-bit number: the longest, -2147483648, takes 11 characters and the
  // terminator.
  char szKey[16];
  std::snprintf(szKey, sizeof(szKey), "%d", static_cast<int>(iCounter));
  // Text keys make "list" an object, whose members jsoncpp sorts as text, so "10" comes before
  // "2". A reader that needs the saving order has to go by the number in the key.
  listOwner["list"][szKey] = block;
  // The children's results are not passed on, so a return of true speaks for this item's own block
  // only.
  for (cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext) p->SaveTree(listOwner, iCounter);
  return true;
}
