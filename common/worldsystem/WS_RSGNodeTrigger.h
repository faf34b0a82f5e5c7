// The runtime trigger node: a node of the runtime scene graph that holds up
// to 20 messages, each with an area, an entity filter and a firing rule.
// Every update the runtime scene graph hands each trigger the probes the
// game posted (a creature's box, an explosion's square, a vehicle, a cone);
// a probe that touches a message's area fires it when its rule allows: the
// node answers it (the particle, sound, engine-object and text kinds derive
// from this class), forwards it to its child triggers and hands it to the
// event system's delegates. Main thread (the logic update) only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/worldsystem/WS_SGNodeBase.h"

class StreamReader;
class StreamWriter;
class WSRM_Texture;

// The probe record: 48 bytes, written raw into the logical-state snapshot,
// so its layout is fixed.
struct WS_TriggerProbe {
  float x;
  float y;
  float size;
  float left;
  float top;
  float right;
  float bottom;
  float angle;
  float dirX;
  float dirY;
  int32_t shape;       // 0 circle, 1 rectangle, 2 cone
  int32_t entityType;  // 0 any, 1 creature, 2 explosion, 3 vehicle, 4 human creature, 5..10 classes

  float GetWidth() const { return right - left; }
  float GetHeight() const { return top - bottom; }
  // Centre, size, width, height, angle, direction, shape and type.
  bool SameAs(const WS_TriggerProbe& other) const;
};
static_assert(sizeof(WS_TriggerProbe) == 48, "the probe record is 48 bytes");
static_assert(offsetof(WS_TriggerProbe, angle) == 28 && offsetof(WS_TriggerProbe, shape) == 40 &&
                  offsetof(WS_TriggerProbe, entityType) == 44,
              "probe offsets");

enum WS_ProbeShape : int32_t { WS_PROBE_CIRCLE = 0, WS_PROBE_RECT = 1, WS_PROBE_CONE = 2 };
// What touched a trigger (a probe's and a message's entity type; 0 on either
// side matches everything; 5 to 10 are further classes).
enum WS_EntityType : int32_t {
  WS_ENTITY_ANY = 0,
  WS_ENTITY_CREATURE = 1,
  WS_ENTITY_EXPLOSION = 2,
  WS_ENTITY_VEHICLE = 3,
  WS_ENTITY_HUMAN_CREATURE = 4,
};

// The message name hash: DJB2 with XOR over the bytes taken as unsigned
// (the empty name gives 5381). It differs from the GUI's hash, which
// sign-extends, for bytes from 0x80 up.
uint32_t WS_MessageHash(const char* pszName);

struct RT_Message {
  enum Type : uint32_t { kAlways = 0, kOnce = 1, kChanged = 2, kTimer = 3, kOnEnter = 4, kOnLeave = 5 };
  static constexpr uint32_t INVALID_HASH = 0xFFFFFFFFu;

  RT_Message() { Reset(); }
  void Reset();
  void SetName(const std::string& strName) {
    m_Name = strName;
    m_uNameHash = WS_MessageHash(m_Name.c_str());
  }

  WS_Rect m_BoundingBox;
  float m_Angle;
  float m_ReloadTime;     // milliseconds
  float m_fLastFireTime;  // seconds of world time
  WS_Colour m_Color;
  bool m_bEnabled;
  bool m_bDestroy;
  bool m_bHitThisUpdate;
  bool m_bHitLastUpdate;
  int32_t m_eEntityType;
  uint32_t m_MessageType;
  WS_TriggerProbe m_LastProbe;
  std::string m_Name;
  uint32_t m_uNameHash;
};

// Told of every message a trigger fires (the event system's querists).
class WS_TriggeredDelegate {
 public:
  virtual ~WS_TriggeredDelegate() = default;
  virtual void OnTriggered(const RT_Message& message) = 0;
};

// The play state of a runtime node in the logical-state snapshot.
class WS_RSGNodeInterface {
 public:
  virtual ~WS_RSGNodeInterface() = default;
  virtual bool SaveRuntimeState(StreamWriter& writer) = 0;
  virtual bool LoadRuntimeState(StreamReader& reader) = 0;
};

// The responses of the derived kinds, keyed by message hash.
class WS_IEventResponder {
 public:
  virtual ~WS_IEventResponder() = default;
  virtual void AddResponse(uint32_t uMessageHash) = 0;
  virtual void RemoveResponse(uint32_t uMessageHash) = 0;
  virtual bool HasResponse(uint32_t uMessageHash) const = 0;
};

class WS_RSGNodeTrigger : public WS_SGNodeBase, public WS_RSGNodeInterface {
 public:
  static constexpr uint32_t MAX_MESSAGES = 20;
  static constexpr uint32_t kMaxSeenProbes = 20;
  static constexpr uint32_t kMaxChildTriggers = 20;
  static constexpr uint32_t kMaxDelegates = 20;
  // A trigger is left on this many untouched updates in a row, plus one.
  static constexpr uint32_t kLeaveAfterUpdates = 16;
  // Bytes SaveRuntimeState writes: 20 probes, the count and six flags.
  static constexpr uint32_t kRuntimeStateBytes = 48 * kMaxSeenProbes + 4 + 6;

  WS_RSGNodeTrigger();
  ~WS_RSGNodeTrigger() override;

  // WS_SGNodeBase.
  XIDBase* Clone() const override;
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  void ResetRuntime() override;
  void Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
              float fParentAngle) override;
  bool UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                     float fParentAngle) override;
  XID GetEventID() const override { return XID::FromU32(m_ESID); }
  // Editor drawing: the first Render loads the trigger icon (the system
  // texture 1001) and draws nothing; later ones draw the bounds as a flat
  // rectangle in the node colour once the icon has a texture.
  bool Render() override;
  // The icon texture tinted with the colour over the bounds (and the
  // children's when asked); false when inactive, invisible, without an icon
  // or with the tier's layer hidden.
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;
  // The base outline, then each enabled message's area in its colour.
  void DrawBounds() override;
  // One flat rectangle of the node's frame in the colour, in the tier's
  // layer, placed by the world matrix; false when the layer is hidden.
  bool DrawDebugRect(float x, float y, float fWidth, float fHeight, const WS_Colour& colour);
  WSRM_Texture* GetIconResource() const { return m_pIconResource; }

  // WS_RSGNodeInterface.
  bool SaveRuntimeState(StreamWriter& writer) override;
  bool LoadRuntimeState(StreamReader& reader) override;

  virtual WS_RSGNodeTrigger& Assign(const WS_RSGNodeTrigger& other);
  virtual void PrepareRuntime();
  virtual bool CheckProbe(const WS_TriggerProbe& probe);
  virtual void AddRTMessage(const RT_Message& message);
  virtual void GetRTMessage(uint32_t uIndex, RT_Message& out) const;
  virtual RT_Message& GetRTMessageRef(uint32_t uIndex);
  virtual void RemoveRTMessage(uint32_t uIndex);
  virtual void MoveRTMessageUp(uint32_t uIndex);
  virtual void MoveRTMessageDown(uint32_t uIndex);
  virtual uint32_t GetRTMessageCount() const { return m_uLastMessageIndex; }
  virtual bool AreChildTriggersCollected() const { return m_bChildTriggersCollected; }
  virtual WS_RSGNodeTrigger* FindTriggerParent();
  virtual bool IsDestroyed() const { return m_bDestroyed; }
  virtual void SetDestroyed(bool bDestroyed) { m_bDestroyed = bDestroyed; }
  virtual bool IsDisabled() const { return m_bDisabled; }
  virtual void SetDisabled(bool bDisabled) { m_bDisabled = bDisabled; }
  virtual bool OnRTMessage(const RT_Message& message);
  virtual RT_Message* FindFiringRTMessage(const WS_TriggerProbe& probe);
  virtual bool TestRTMessageCondition(const WS_TriggerProbe& probe, RT_Message& message);
  virtual bool ProbeTouchesRTMessage(const WS_TriggerProbe& probe, const RT_Message& message) const;

  // The slot of the delegate (its old one, or the first free one); -1 for
  // null or when 20 others hold every slot.
  int32_t AddDelegate(WS_TriggeredDelegate* pDelegate);
  void RemoveDelegate(uint32_t uIndex);

  uint32_t GetESID() const { return m_ESID; }
  void SetESID(uint32_t uESID) { m_ESID = uESID; }
  bool IsTouched() const { return m_bTouched; }
  uint32_t GetSeenProbeCount() const { return m_uSeenProbeCount; }
  WS_RSGNodeTrigger* GetChildTrigger(uint32_t uIndex) const {
    return uIndex < kMaxChildTriggers ? m_ChildTriggers[uIndex] : nullptr;
  }


 protected:
  // The trigger part of Clone and Assign.
  void CopyTrigger(const WS_RSGNodeTrigger& source);
  // Gathers the child triggers, preparing each first when bPrepare.
  void CollectChildTriggers(bool bPrepare);
  // The trigger's own runtime update (flags, children, leave count).
  bool TriggerUpdateRuntime(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                            float fParentAngle);
  // Sends a fired message to every delegate.
  void NotifyDelegates(const RT_Message& message);
  // Reads and writes the "WS_RSGNodeTrigger" object after the base keys.
  bool TriggerSerialiserIn(const Json::Value& value);
  bool TriggerSerialiserOut(Json::Value& value) const;
  // Reports "Problem Saving out [name][index]".
  void ReportSaveProblem() const;
  // The world position (the world matrix's translation).
  float WorldX() const { return m_WorldMatrix.m41; }
  float WorldY() const { return m_WorldMatrix.m42; }

  WSRM_Texture* m_pIconResource = nullptr;  // a cache; not owned, never copied
  RT_Message m_Messages[MAX_MESSAGES];
  uint32_t m_uLastMessageIndex = 0;
  WS_TriggerProbe m_SeenProbes[kMaxSeenProbes];
  uint32_t m_uSeenProbeCount = 0;
  WS_RSGNodeTrigger* m_ChildTriggers[kMaxChildTriggers] = {};
  WS_TriggeredDelegate* m_Delegates[kMaxDelegates] = {};
  bool m_bChildTriggersCollected = false;
  bool m_bDestroyed = false;
  bool m_bDisabled = false;
  bool m_bTouchedThisUpdate = false;
  bool m_bTouched = false;
  bool m_bEntered = false;
  bool m_bSpare = false;
  uint32_t m_uUntouchedUpdates = 0;
  uint32_t m_ESID = 0;
  // The log names a node's first firing once (a note of the log, not play
  // state: never saved or copied).
  uint8_t m_uFiringReported = 0;  // one bit per probe shape whose first firing was noted
};

// Keys of the responses maps in JSON: "Message" (a name, hashed, unless
// empty or "NULL") else "MessageHash" (asserted when invalid).
uint32_t WS_ReadActionKey(const Json::Value& action);
