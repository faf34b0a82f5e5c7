// cVI2_2DP: the base of every item of a front-end 2-D scene. It carries the
// item's identity and name, its place in the scene's item tree and in the
// list of its draw layer, its rectangle, scale, angle and the local and
// world matrices derived from them, its own and inherited corner colours,
// a word of property flags and a word of dirty flags, its data binding, its
// focus navigation data and its optional event table.
//
// Setters mark the item dirty (and its scene as needing an update);
// UpdateTransform rebuilds what the dirty bits ask for and walks the tree.
// Render draws the item as one coloured quad into the UI's primitive sink.
//
// Ownership: the scene owns every item through its item table; tree and
// layer links are plain pointers that the item and the scene keep
// consistent. Main thread only.
#pragma once

#include <cstdint>

#include "common/eventsystem/XIDBase.h"
#include "common/ui/cNDS_ID.h"
#include "common/ui/cVI2_ColourSet.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector3.h"

struct XPrimitive;
class cNDS_Field;
class cNDS_Query;
class cNDS_Store;
class cVI2_2DScene;
class cVI2_2DEventSys;

// The item type numbers (type group 7).
enum cVI2_ItemType : uint16_t {
  IPE2D_TYPE_GLOBAL = 7001,
  VI2UI_TYPE_MENU = 7002,
  VI2UI_TYPE_POLY = 7003,
  VI2UI_TYPE_TEXTURE = 7004,
  VI2UI_TYPE_TEXT = 7005,
  VI2UI_TYPE_VIDEO = 7006,
  VI2UI_TYPE_USER = 7007,
  VI2UI_TYPE_MESS_FOCUS = 7008,
  VI2UI_TYPE_SCENE_ROOT = 7009,
  VI2UI_TYPE_PC_SELECTOR = 7010,
  VI2UI_TYPE_PC_SPREADSHEET = 7011,
  VI2UI_TYPE_SCROLLZONE = 7012,
  VI2UI_TYPE_TICKBOX = 7013,
  VI2UI_TYPE_BUTTON = 7014,
  VI2UI_TYPE_TABBUTTON = 7015,
  VI2UI_TYPE_LIST = 7016,
  VI2UI_TYPE_SCROLLBAR = 7017,
  VI2UI_TYPE_DROPDOWN = 7018,
  VI2UI_TYPE_QEB = 7019,
  VI2UI_TYPE_QEB_ANIMATION = 7020,
  VI2UI_TYPE_SCALAR = 7021,
  VI2UI_TYPE_TEXT_ENTRY = 7022,
  VI2UI_TYPE_CHAT_BOX = 7023,
  VI2UI_TYPE_MAX = 7024,
};

namespace Json {
class Value;
}

class cVI2_2DP : public XIDBase {
 public:
  // Property flags (m_Flags).
  enum : uint32_t {
    kFlagClickable = 1u << 0,
    kFlagFocusable = 1u << 1,
    kFlagAlwaysFocusable = 1u << 2,
    kFlagFocused = 1u << 3,
    kFlagActive = 1u << 4,
    kFlagParentActive = 1u << 5,
    kFlagClicked = 1u << 6,
    kFlagOriginCentre = 1u << 7,
    kFlagInvisible = 1u << 8,
    kFlagSelected = 1u << 9,
    kFlagEditable = 1u << 10,
    kFlagRoot = 1u << 11,
    kFlagScissorable = 1u << 12,
    kFlagUVRect = 1u << 13,  // also the clipped mark of the scene's clip pass
    kFlagGenerated = 1u << 14,
    kFlagOverlay = 1u << 15,
    kFlagInheritPos = 1u << 16,
    kFlagInheritScale = 1u << 17,
    kFlagInheritRotation = 1u << 18,
    kFlagInheritColour = 1u << 19,
    kFlagInheritScissor = 1u << 20,
    kFlagAnimatable = 1u << 21,
    kFlagAnimTouchStart = 1u << 22,
    kFlagBlendable = 1u << 23,
    kFlagNormalBlend = 1u << 24,
    kFlagItem25 = 1u << 25,
    kFlagTokenResolved = 1u << 26,
  };
  // Dirty flags (m_DirtyFlags).
  enum : uint32_t {
    kDirtyPosition = 1u << 0,
    kDirtyScale = 1u << 1,
    kDirtyRotation = 1u << 2,
    kDirtyColour = 1u << 3,
    kDirtyAppearance = 1u << 4,
    kDirtyData = 1u << 5,
    kDirtyPending = 1u << 6,
    kDirtyItem7 = 1u << 7,
    kDirtyTransform = 0xFu,
  };
  static constexpr int32_t kMaxLayer = 20;
  static constexpr int32_t kLayerCount = 21;

  cVI2_2DP();
  // The root-node constructor: the root flag set before Reset.
  struct RootTag {};
  explicit cVI2_2DP(RootTag);
  ~cVI2_2DP() override;
  cVI2_2DP(const cVI2_2DP&) = delete;

  // --- XIDBase operations
  // Null here; every concrete item returns a copy of itself.
  XIDBase* Clone() const override { return nullptr; }
  uint16_t GetType() const override { return m_ID.GetType(); }
  const char* GetName() const override { return m_Name.c_str(); }
  const cVUZ_String& GetNameString() const { return m_Name; }
  // A null or empty text gives a null name.
  void SetName(const char* pszName) override;
  void SetSelected(bool bSelected) override;
  bool IsSelected() const override { return (m_Flags & kFlagSelected) != 0; }
  // True when the other object is an item and an ancestor of this one.
  bool IsChildOf(const XIDBase& other) const override;
  bool IsDescendantOf(const cVI2_2DP* pItem) const;

  // --- lifecycle
  // Copies another item into this one unless it is the same object.
  cVI2_2DP& operator=(const cVI2_2DP& other);
  virtual void Reset();
  // Hands a held capture node back and clears it.
  virtual void ReleaseCapture();
  // The item and its descendants: " - Copy" and bracketed parts removed,
  // the suffix appended.
  virtual void RenameWithSuffix(const char* pszSuffix);
  void CopyFrom(const cVI2_2DP& f);

  // --- resource, texture, GPU names
  virtual void SetResID(uint32_t uResID) { m_ResID = uResID; }
  uint32_t GetResID() const { return m_ResID; }
  virtual uint32_t GetTexture() const { return m_Texture; }
  virtual void SetTexture(uint32_t uTexture) { m_Texture = uTexture; }
  virtual void ReleaseGpuObjects();
  virtual void RefreshGeometry();
  virtual void BuildVertexBuffer() {}
  virtual bool IsTextured() const { return false; }
  virtual uint32_t GetVertexStride() const { return IsTextured() ? 36u : 28u; }
  virtual int32_t GetVertexCount() const { return m_VertexCount; }
  virtual uint32_t GetVertexBufferSize() const {
    return static_cast<uint32_t>(GetVertexCount()) * GetVertexStride();
  }
  virtual void ReleaseVertexBuffer();
  virtual uint32_t GetVertexBufferName() const { return m_VertexBuffer; }
  virtual bool UsesVertexBuffer() const { return false; }

  // --- matrices, rectangle, position
  const XMatrix4f& GetLocalMatrix() const { return m_LocalMatrix; }
  virtual void SetLocalMatrix(const XMatrix4f& m);
  const XMatrix4f& GetWorldMatrix() const { return m_WorldMatrix; }
  virtual void SetWorldMatrix(const XMatrix4f& m);
  const float* GetRect() const { return m_Rect; }
  void SetRect(float fX, float fY, float fW, float fH);
  // (x, y, x + w, y + h).
  void GetBounds(float (&afOut)[4]) const;
  float GetX() const { return m_Rect[0]; }
  float GetY() const { return m_Rect[1]; }
  virtual void SetPosition(float fX, float fY);
  // Centred in the parent's rectangle; no comparison first.
  virtual void SetPositionCentred(float fX, float fY);
  void SetPosition3(const XVector3f& p) { SetPosition(p.x, p.y); }
  XVector3f GetPosition3() const { return {m_Rect[0], m_Rect[1], 0.0f}; }
  void SetWidth(float fW);
  void SetHeight(float fH);
  void SetScale(float fX, float fY, float fZ);
  void SetScale(const XVector3f& s) { SetScale(s.x, s.y, s.z); }
  const XVector3f& GetScale() const { return m_Scale; }
  void SetAngle(float fDegrees);
  float GetAngle() const { return m_Angle; }
  const float* GetFinalPos() const { return m_FinalPos; }
  XVector3f GetFinalPosition3() const { return {m_FinalPos[0], m_FinalPos[1], 0.0f}; }
  // (left, bottom, right, top) of the scaled box at the world translation.
  virtual void GetScaledWorldBounds(float (&afOut)[4]) const;
  // (tx - w/2, ty + h/2, w, h), unscaled.
  virtual void GetWorldRect(float (&afOut)[4]) const;
  float GetTop() const { return m_FinalPos[1] + m_Scale.y * m_Rect[3] / 2.0f; }
  float GetBottom() const { return m_FinalPos[1] - m_Scale.y * m_Rect[3] / 2.0f; }
  float GetLeft() const { return m_FinalPos[0] - m_Scale.x * m_Rect[2] / 2.0f; }
  float GetRight() const { return m_FinalPos[0] + m_Scale.x * m_Rect[2] / 2.0f; }

  // --- colours
  cVI2_ColourSet& GetColours() { return m_Colours; }
  cVI2_ColourSet& GetFinalColours() { return m_FinalColours; }
  virtual void SetColours(cVI2_ColourSet& colours);
  virtual void SetColourPacked(uint32_t uPacked);
  virtual void SetColour(float fR, float fG, float fB, float fA);

  // --- drawing and transform
  virtual void SetOwnerScene(cVI2_2DScene* pScene) { m_pOwnerScene = pScene; }
  cVI2_2DScene* GetOwnerScene() const { return m_pOwnerScene; }
  // A menu (cVI2_2DMenu or a kind built on it): asked of every item each
  // update, so a mark its constructor sets rather than a virtual call. The
  // mark is the object's own, never copied with its data.
  bool IsMenu() const { return m_bIsMenu; }
  virtual void UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                               const cVI2_ColourSet& parentColours, float fValue1, float fValue2, bool bRecurse);
  virtual void Render();
  virtual void RenderOutline();
  // The editor's outline of the item: its box as the world transform
  // scales it, 4 pixels larger each way, in four lines of that colour on
  // its layer; the appearance-dirty bit is cleared.
  void AddEditorOutline(const float (&afColour)[4]);
  // The UI is being edited: the 2-D system's clock is not running.
  static bool IsEditorMode();
  // A record of the item's primitive layer (null, reported, when the layer
  // is full) and the item's quad written into it: world matrix, size (an
  // item that ignores the aspect ratio off 16:9 takes the view height, with
  // that sign, into its height), corner colours, UV rectangle, sort key.
  XPrimitive* AddQuadRecord() const;
  void FillQuad(XPrimitive& sub, float fAspectHeightSign) const;
  // A saturated item's tint into a record: its flag, the tone then the
  // desaturation amount, the paper and the stain colours.
  void FillSaturation(XPrimitive& sub) const;
  // The world matrix as the 16 floats a font's draw takes.
  void GetWorldMatrixArray(float (&afOut)[16]) const;
  virtual void Invalidate(bool bData, bool bVisual);
  // Pointer coordinates (y down).
  bool HitTest(float fPx, float fPy) const;
  // Whether a point in centred UI coordinates lies in the item's w by h box
  // as its world matrix places it (edges included).
  bool ContainsUIPoint(float fUx, float fUy) const;
  // Keeps the item where it is on screen.
  void Reparent(cVI2_2DP* pNewParent);
  // Moves the item under the scene item with that XID, keeping its place;
  // m_ParentID takes the id even when that item does not exist yet.
  void SetParentID(uint32_t uParentID);

  // --- flags
  uint32_t GetFlags() const { return m_Flags; }
  bool HasFlags(uint32_t uBits) const { return (m_Flags & uBits) == uBits; }
  void WriteFlag(uint32_t uBit, bool bOn) { m_Flags = bOn ? (m_Flags | uBit) : (m_Flags & ~uBit); }
  bool IsActiveWithParents() const { return HasFlags(kFlagActive | kFlagParentActive); }
  bool IsRoot() const { return (m_Flags & kFlagRoot) != 0; }
  virtual bool IsInvisible() const { return (m_Flags & kFlagInvisible) != 0; }
  virtual void SetInvisible(bool b) { WriteFlag(kFlagInvisible, b); }
  virtual bool IsEditable() const { return (m_Flags & kFlagEditable) != 0; }
  virtual void SetEditable(bool b) { WriteFlag(kFlagEditable, b); }
  // Effective (drawn, updated, focusable, clickable) while the item and
  // its parents are active. A change reaches the children; an item that
  // stops being effective while focused loses the focus.
  virtual void SetActive(bool bActive);
  void PropagateParentActive(bool bParentActive);
  virtual bool IsFocused() const { return (m_Flags & kFlagFocused) != 0; }
  virtual void SetFocused(bool b) { WriteFlag(kFlagFocused, b); }
  virtual bool IsAlwaysFocusable() const { return (m_Flags & kFlagAlwaysFocusable) != 0; }
  virtual void SetAlwaysFocusable(bool b) { WriteFlag(kFlagAlwaysFocusable, b); }
  virtual bool CanTakeFocus() const { return true; }
  // Takes the focus: false when the scene is not the one the flow system
  // drives. Starts "ON FOCUS" and makes this the UI's focused item.
  virtual bool OnFocus();
  // Starts "ON FOCUS LOSS" when focused; true.
  virtual bool OnFocusLost();
  // Asks the scene's focus system for the focus; true.
  virtual bool RequestFocus();
  bool IsFocusLinkBlocked(int32_t iDirection) const {
    return iDirection >= 0 && iDirection < 4 && m_bFocusLinkBlocked[iDirection] != 0;
  }
  void SetFocusLinkBlocked(int32_t iDirection, bool b) {
    if (iDirection >= 0 && iDirection < 4) m_bFocusLinkBlocked[iDirection] = b ? 1 : 0;
  }
  uint32_t GetFocusLinkID(int32_t iDirection) const {
    return (iDirection >= 0 && iDirection < 4) ? m_FocusLinkID[iDirection] : 0u;
  }
  void SetFocusLinkID(int32_t iDirection, uint32_t uID) {
    if (iDirection >= 0 && iDirection < 4) m_FocusLinkID[iDirection] = uID;
  }
  bool IsFocusCasting() const { return m_bFocusCasting != 0; }
  void SetFocusCasting(bool b) { m_bFocusCasting = b ? 1 : 0; }
  bool IsFocusRegistered() const { return m_bFocusRegistered != 0; }
  // Tab buttons answer these; the base is no tab.
  virtual int32_t GetTabGroup() const { return 0; }
  virtual bool IsCurrentTab() const { return false; }
  virtual cVI2_2DP* GetTabPage() const { return nullptr; }
  // 1 or 3: selected.
  virtual int32_t GetTabState() const { return 0; }
  virtual void RefreshTab() {}
  uint32_t GetDirtyFlags() const { return m_DirtyFlags; }
  // Sets the bits and marks the owner scene as needing an update.
  void MarkDirty(uint32_t uBits);
  void ClearDirty(uint32_t uBits) { m_DirtyFlags &= ~uBits; }
  virtual void ClearAppearanceDirty() { m_DirtyFlags &= ~kDirtyAppearance; }
  int32_t GetFocusOrder() const { return m_FocusOrder; }
  void SetFocusOrder(int16_t i) { m_FocusOrder = i; }
  int16_t GetFocusGroup() const { return m_FocusGroup; }
  uint32_t GetModifiedLockGroup() const { return m_ModifiedLockGroup; }
  void SetModifiedLockGroup(uint32_t u) { m_ModifiedLockGroup = u; }

  // --- data binding (refresh behaviour belongs to the item's binding)
  cNDS_ID& GetNDSID() { return m_NDSID; }
  // The value store of a list-type item; the base has none.
  virtual cNDS_Store* GetDataList() { return nullptr; }
  // The row a list-type item's cursor is on; the base answers 0.
  virtual int32_t GetDataTable() const { return 0; }
  // Refreshes the item's value from its binding when something marked its
  // data dirty; true.
  virtual bool RefreshData();
  // A refresh that asks the item's field as the user's action (query flag
  // bit 0): an accept's or a commit's.
  bool RefreshDataAsUserAction();
  // The context id of that type the item's data provides, else the null id.
  virtual XID ResolveDataID(uint16_t uType);
  // The target item takes this item's global context as its own and as its
  // binding's id, and its data is marked changed; true.
  virtual bool SendValueTo(XID targetID);
  // The target item takes the value as its context and its binding's id,
  // and its data is marked changed; true whether or not it exists.
  bool SendIDTo(XID targetID, XID value);
  // The text of a token through the 2-D system's text hook; the fallback
  // for a null or empty token.
  void LocaliseText(const char* pszToken, const char* pszFallback, cVUZ_String& rText, bool& rbLocalised) const;
  virtual void OnLoaded() {}

  // --- hooks whose base answers are fixed; items override them (the
  // numbers are the scene's input actions that reach them)
  virtual void OnPointerMoved(float, float) {}
  // Accept (navigation code 11 or the pointer): false on a press; the
  // release plays the click sound, changes the data and leaves the scene
  // through the flow graph as the input source allows.
  virtual bool OnAccept(bool bPressed, int32_t iUser);
  virtual bool OnPointerAccept(float fX, float fY, bool bPressed);
  virtual void OnPointerPressed(float fX, float fY);
  virtual void OnPointerReleased(float fX, float fY);
  // Tab actions: true; on the release the focus jumps to the tab linked on
  // the left (14) or right (15). False without an owner scene.
  virtual bool OnTabAction14(bool bPressed);
  virtual bool OnTabAction15(bool bPressed);
  // Back or out of the scene, as the binding says.
  virtual bool NavigateFromData();
  // Out of the scene through the flow link of the exit id (the binding's
  // when null).
  virtual bool FlowExit(XID exitID);
  // Back to the previous flow scene.
  virtual bool FlowBack();
  // Every reference to the old id (parent, binding targets, animation
  // commands) names the new one; unless the tree is kept the item moves
  // under its new parent and the children follow.
  virtual void ReplaceID(XID oldID, XID newID, bool bKeepTree);
  // After the owner scene renumbered its items: the item's index, its
  // parent (the item moves under the parent's new index), its focus links,
  // its binding's targets and its commands' item indices take their new
  // numbers, then every child does the same.
  virtual void ResolveIDs();
  virtual bool OnScrollAction7(bool, float) { return false; }
  virtual bool OnScrollAction8(bool, float) { return false; }
  virtual bool OnScrollAction9(bool, float) { return false; }
  virtual bool OnScrollAction10(bool, float) { return false; }
  virtual bool OnLeft(bool, float) { return false; }
  virtual bool OnRight(bool, float) { return false; }
  virtual bool OnUp(bool, float) { return false; }
  virtual bool OnDown(bool, float) { return false; }
  virtual bool OnInputAction12(bool) { return false; }
  virtual bool OnInputAction13(bool) { return false; }
  virtual bool OnInputAction16(bool) { return false; }
  virtual bool OnInputAction17(bool) { return false; }
  virtual bool OnAnalogueAction5(bool, float) { return false; }
  virtual bool OnAnalogueAction6(bool, float) { return false; }
  virtual bool OnAnalogueAction21(bool, float) { return false; }
  virtual bool OnAnalogueAction20(bool, float) { return false; }
  virtual bool OnHook127(bool) { return true; }
  virtual bool OnHook128(bool) { return true; }
  virtual bool OnHook131(bool) { return false; }
  virtual bool OnListAccept(bool) { return false; }
  virtual bool OnWheel(float) { return false; }
  virtual bool OnScrollVector(float, float, float) { return false; }
  virtual bool OnDragUpdate(float, float) { return false; }
  virtual bool OnHook136(bool) { return true; }
  virtual bool OnFlowExitDone() { return true; }
  virtual bool UsesDataIndex() const { return false; }
  virtual int32_t* GetIntValue() { return nullptr; }
  virtual uint8_t* GetByteValue() { return nullptr; }
  virtual float* GetFloatValue() { return nullptr; }
  virtual bool HasNoValue() const { return true; }
  // A text item's shown text and its localisation token (timelines set
  // them); items that show no text ignore both.
  virtual void SetItemText(const char*, int32_t) {}
  virtual void SetLocaliseToken(const char*) {}
  // A movie item's playback (timelines start and stop it): its subtitle
  // file's name, its video resource (the zero id stops it), the ticks it
  // starts into the movie, and whether it plays. Other items ignore them.
  virtual void SetMovieSubtitleFile(const char*) {}
  virtual void SetMovieResource(XID) {}
  virtual void SetMoviePlaybackOffset(float) {}
  virtual bool IsMoviePlaying() const { return false; }
  // An engine-object item's animation: the time marker, the animation (the
  // zero id for none), its playback time and looping, and whether it has
  // finished (never while looping, at once without an animation).
  virtual void SetQebTimeMarker(float) {}
  virtual void SetQebAnimationID(XID) {}
  virtual void SetQebPlaybackTime(float) {}
  virtual void SetQebLooping(bool) {}
  virtual bool HasQebAnimationFinished() const { return true; }
  virtual void SetDataText(cVUZ_String) {}
  // A data query's extra text, for the items that keep one (buttons).
  virtual void SetExtraText(const cVUZ_String&) {}
  virtual void SetTitleToken(const char*) {}
  virtual void SetTitleText(const char*, bool) {}
  virtual void SetIntValue(int32_t) {}
  virtual void SetIntValue2(int32_t) {}
  virtual void SetColourFromData(uint32_t uPacked) { SetColourPacked(uPacked); }
  // The data query's values after a refresh; items that show data take
  // what they need of them.
  virtual bool SetValueFromQuery(const cNDS_Query&) { return true; }
  virtual void SetTokenResolved(bool b) { WriteFlag(kFlagTokenResolved, b); }
  virtual bool IsActivated() const { return false; }
  virtual void AfterRefresh() {}
  virtual void SetActivated(bool) {}
  virtual uint32_t GetNDSGlobalContext() const { return m_NDSGlobalContext; }
  virtual void SetNDSGlobalContext(uint32_t u) { m_NDSGlobalContext = u; }
  // A value the front end's callbacks leave on the item for its data side
  // (a context handed on by a scene); the null id until set, cleared by a
  // reset.
  virtual void SetUserData(XID id) { m_UserData = id; }
  virtual XID GetUserData() const { return m_UserData; }
  virtual void SetNDSDataIndex(int32_t i) { m_NDSDataIndex = i; }
  int32_t GetNDSDataIndex() const { return m_NDSDataIndex; }
  int32_t GetNDSDataMaxElements() const { return m_NDSDataMaxElements; }
  void SetNDSDataMaxElements(int32_t i) { m_NDSDataMaxElements = i; }
  // Requests a timeline leaves for the item's data side: its data index
  // was moved, and its bound value should be written back and read again.
  bool HasDataBinding() const { return m_NDSID.HasSomethingToRefresh(); }
  uint8_t m_bNDSDataIndexChangeRequest = 0;
  uint8_t m_bNDSSetGetRequest = 0;
  virtual void SetNDSMustPrime(bool b) { m_bNDSMustPrime = b ? 1 : 0; }
  virtual bool GetNDSMustPrime() const { return m_bNDSMustPrime != 0; }
  virtual bool GetDirtyOnFocus() const { return m_bDirtyOnFocus != 0; }
  virtual void SetDirtyOnFocus(bool b) { m_bDirtyOnFocus = b ? 1 : 0; }
  // The paper-and-stain tint: on or off, its desaturation (value 1) and
  // tone (value 2) amounts, the paper tone (colour 1) and stain tone
  // (colour 2).
  virtual bool IsSaturated() const { return m_bSaturate != 0; }
  virtual void SetSaturated(bool b) { m_bSaturate = b ? 1 : 0; }
  virtual float GetSaturateValue1() const { return m_SaturateValue1; }
  virtual void SetSaturateValue1(float f) { m_SaturateValue1 = f; }
  virtual float GetSaturateValue2() const { return m_SaturateValue2; }
  virtual void SetSaturateValue2(float f) { m_SaturateValue2 = f; }
  virtual const float* GetSaturateColour1() const { return m_SaturateColour1; }
  virtual void SetSaturateColour1(const float (&af)[4]) {
    for (int i = 0; i < 4; ++i) m_SaturateColour1[i] = af[i];
  }
  virtual const float* GetSaturateColour2() const { return m_SaturateColour2; }
  virtual void SetSaturateColour2(const float (&af)[4]) {
    for (int i = 0; i < 4; ++i) m_SaturateColour2[i] = af[i];
  }
  virtual const float* GetUVRect() const { return m_UVRect; }
  uint8_t GetSpare() const { return m_bSpare; }
  void SetSpare(uint8_t b) { m_bSpare = b; }
  int32_t GetDefaultEvent() const { return m_DefaultEvent; }

  // --- JSON block
  virtual bool SaveJSON(Json::Value& value);
  virtual bool LoadJSON(const Json::Value& value);
  // The item into the owner's "list" under the incremented counter, then
  // each child's subtree, depth first.
  bool SaveTree(Json::Value& listOwner, int32_t& iCounter);

  // --- tree
  cVI2_2DP* GetParent() const { return m_pParent; }
  cVI2_2DP* GetFirstChild() const { return m_pFirstChild; }
  cVI2_2DP* GetNext() const { return m_pNext; }
  cVI2_2DP* GetPrev() const { return m_pPrev; }
  uint32_t GetParentID() const { return m_ParentID; }
  void AddChild(cVI2_2DP* pChild);
  void PushChild(cVI2_2DP* pChild);
  void RemoveChild(cVI2_2DP* pChild);
  // Detaches every child and asks the owner scene to delete it.
  void RemoveAllChildren();
  void InsertAfter(cVI2_2DP* pItem);
  void InsertBefore(cVI2_2DP* pItem);
  void Unlink();
  int32_t CountNodes() const;
  cVI2_2DP* FindFocused();
  cVI2_2DP* FindParentMenu(bool bRequireFocusOrder) const;
  // Over the siblings from pFirst and their subtrees, active ones only: an
  // item of focus order 999 at once, else the focusable item of the highest
  // order (the first found on a tie), starting from pBest.
  static cVI2_2DP* FindFocusCandidate(cVI2_2DP* pFirst, cVI2_2DP* pBest);
  void SetGeneratedElement(bool bOn);
  void SetDataRefreshBlocked(bool bOn);
  void SetOverlayRecursive(bool bOn);
  uint8_t IsDataRefreshBlocked() const { return m_bDataRefreshBlocked; }

  // --- layers
  int32_t GetLayer() const { return m_Layer; }
  // Values outside 0 to 20 are clamped; nothing happens when the layer is
  // unchanged unless forced.
  void SetLayer(int32_t iLayer, bool bForce);
  void RelinkLayers();
  uint32_t GetRenderLayer() const;
  cVI2_2DP* GetLayerNext() const { return m_pLayerNext; }
  cVI2_2DP* GetLayerPrev() const { return m_pLayerPrev; }

  // --- events
  cVI2_2DEventSys* GetEventSystem() const { return m_pEventSystem; }
  cVI2_2DEventSys* GetOrCreateEventSystem();
  // Starts the event of that type (time -1 keeps each event's own time)
  // over a scope: 1 this item and every descendant, 2 each child, 3 every
  // descendant, 4 the parent, 5 every ancestor (parent first), 6 none; any
  // other scope this item when the low half of the id is its index. Items
  // without the event are skipped.
  void StartEventScoped(float fTime, int32_t iType, int32_t iScope, XID id);
  // The event's end state at once (time 2 and one step of 2).
  void SnapEvent(int32_t iType);
  // This item's event, then the subtrees of the children that are active
  // with an active parent; each item is snapped once.
  void SnapEventInSubtree(int32_t iType);
  // This item's event at once, then for each live child its event and the
  // same walk from it: every live item below the children plays twice.
  void RunEventOnSubtree(int32_t iType);
  // Every descendant's event of that type: inactive, both times 0.
  void StopEventInDescendants(int32_t iType);
  void StopAllEvents();
  bool IsEventActive(int32_t iType) const;
  // Type 0 names the item's default event.
  float GetEventViewedPos(int32_t iType) const;
  void SetEventViewedPos(float fValue, int32_t iType);
  void ResetEventCommands();
  void NotifyEventCommands(int32_t iValue);
  // Every command of every event that refers to the item with that id
  // writes a line naming where to the UI info log.
  void LogEventReferences(XID id) const;

  // --- misc accessors
  const cVUZ_String& GetStyle() const { return m_Style; }
  void SetStyle(const char* psz) { m_Style = psz; }
  const cVUZ_String& GetClickSound() const { return m_SoundName_Clicked; }
  void SetClickSound(const char* pszName) { m_SoundName_Clicked = pszName ? pszName : ""; }
  int32_t GetSideLockX() const { return m_SideLockX; }
  int32_t GetSideLockY() const { return m_SideLockY; }
  void SetSideLock(int32_t iX, int32_t iY) {
    m_SideLockX = iX;
    m_SideLockY = iY;
    MarkDirty(kDirtyPosition);
  }
  void SetAnchors(bool bX, bool bY) {
    m_bAnchorX = bX ? 1 : 0;
    m_bAnchorY = bY ? 1 : 0;
    MarkDirty(kDirtyPosition);
  }
  float GetAnimSpeed() const { return m_AnimSpeed; }
  bool HasCapture() const { return m_pCapture != nullptr; }
  uint32_t GetVertexBuffer() const { return m_VertexBuffer; }
  uint8_t m_bDataChanged = 0;

 protected:
  // Runs for every item Invalidate reaches, after its dirty bits and
  // before its children; menus ask their activators again here.
  virtual void OnInvalidated() {}
  // The side-lock offset, truncated towards zero.
  void GetSideLockOffset(float& fX, float& fY) const;
  // The value refresh's request to the field and what its answer sets.
  void PrimeValue(cNDS_ID& binding, const cNDS_Field& field);
  void LinkLayerHead();
  void UnlinkLayer();

  uint8_t m_bPrimed = 0;
  bool m_bIsMenu = false;
  uint32_t m_Flags = 0;
  uint32_t m_DirtyFlags = 0x7F;
  cVUZ_String m_Name;
  uint32_t m_VertexBuffer = 0;
  uint32_t m_Texture = 0;
  int32_t m_VertexCount = 6;
  XMatrix4f m_LocalMatrix;
  XMatrix4f m_WorldMatrix;
  float m_UVRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float m_Rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  cVI2_2DP* m_pNext = nullptr;
  cVI2_2DP* m_pPrev = nullptr;
  cVI2_2DP* m_pParent = nullptr;
  uint32_t m_ParentID = 0;
  cVI2_2DP* m_pFirstChild = nullptr;
  float m_FinalPos[2] = {0.0f, 0.0f};
  XVector3f m_Scale{1.0f, 1.0f, 1.0f};
  float m_Angle = 0.0f;
  cVI2_2DScene* m_pOwnerScene = nullptr;
  uint32_t m_ResID = 0;
  cVI2_ColourSet m_Colours;
  cVI2_ColourSet m_FinalColours;
  int32_t m_SideLockX = 0;
  int32_t m_SideLockY = 0;
  cVUZ_String m_Style;
  float m_AnimLerp = 0.0f;
  float m_AnimDir = 1.0f;
  float m_AnimSpeed = 1.0f;
  cVI2_2DEventSys* m_pEventSystem = nullptr;
  cVI2_2DP* m_pLayerPrev = nullptr;
  cVI2_2DP* m_pLayerNext = nullptr;
  int32_t m_Layer = 10;
  int32_t m_DefaultEvent = 0;
  uint8_t m_bSpare = 0;
  cNDS_ID m_NDSID;
  uint32_t m_NDSGlobalContext = 0;
  XID m_UserData;
  int32_t m_NDSDataMaxElements = 0;
  int32_t m_NDSDataIndex = 0;
  uint8_t m_bNDSMustPrime = 0;
  uint8_t m_bValuePending = 0;
  uint8_t m_bDataRefreshBlocked = 0;
  // Set by RefreshData when it asked the binding for the data (a list's
  // rows or a value), clear when it found nothing to refresh.
  uint8_t m_bDataRefreshed = 0;
  // The value's field answered nothing until its data appears
  // (cNDS_Query::NDSQUERY_NOTHING_UNTIL_DATA): the field and the data
  // stamp of that answer, which stands while both are the same.
  uint8_t m_bNothingUntilData = 0;
  XID m_NothingUntilDataField;
  uint32_t m_uNothingUntilDataStamp = 0;
  int16_t m_FocusGroup = -1;
  int16_t m_FocusOrder = -1;
  uint8_t m_bDirtyOnFocus = 0;
  uint8_t m_bFocusLinkBlocked[4] = {0, 0, 0, 0};  // left, right, up, down
  uint32_t m_FocusLinkID[4] = {0, 0, 0, 0};       // left, right, up, down
  uint8_t m_bFocusRegistered = 0;
  uint8_t m_bFocusCasting = 0;
  uint32_t m_ModifiedLockGroup = 0;
  uint8_t m_bSaturate = 0;
  float m_SaturateValue1 = 0.0f;
  float m_SaturateValue2 = 0.0f;
  float m_SaturateColour1[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_SaturateColour2[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t m_bAnchorX = 0;
  uint8_t m_bAnchorY = 0;
  uint8_t m_bIgnoreAspectRatio = 0;
  void* m_pCapture = nullptr;
  cVUZ_String m_SoundName_Clicked;
  cVUZ_String m_SoundName_Highlight;

  friend class cVI2_2DScene;
  friend class cVI2_FocusSystem;
};

// The polygon item: a plain coloured quad drawn with the base Render; it
// adds nothing to the base.
class cVI2_2DPoly : public cVI2_2DP {
 public:
  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_POLY; }
};
