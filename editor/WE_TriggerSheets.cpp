/*
 * Builds the property rows of a trigger node and writes what the user enters straight back into
 * the node. AddProperties picks a sheet by the node's dynamic type; the sheet adds its idle rows
 * and then passes through AddMessageRows, which adds a box per message and calls back for the
 * settings of each active response. A row's action captures the node and the row as raw pointers,
 * so it may run only while both exist. Response settings are found again by message hash when
 * stored, since the response may have gone meanwhile. Changes that alter which rows exist end in
 * RequestRebuild.
 */
#include "editor/WE_TriggerSheets.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointF>
#include <functional>
#include <string>

#include "common/worldsystem/WS_RSGNodeParticle.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RSGNodeSound.h"
#include "common/worldsystem/WS_RSGNodeText.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "editor/WE_PropertiesView.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace {

using SubRows = std::function<void(QtProperty* pMessageRow, uint32_t uHash)>;

// Node strings are treated as UTF-8 in both directions. Both conversions go through a C string, so
// text after an embedded null character is lost.
QString FromUtf8(const std::string& str) { return QString::fromUtf8(str.c_str()); }
std::string ToUtf8(const QVariant& value) { return value.toString().toUtf8().constData(); }

// The action reads the row's value when it runs, not when it is set up, so the store receives the
// text as edited. Label and tip are translated here; the value is not.
QtVariantProperty* AddText(WE_PropertiesView& view, QtProperty* pParent, const char* pszLabel, const std::string& value,
                           const char* pszTip, std::function<void(const std::string&)> store) {
  QtVariantProperty* pRow = view.AddRow(pParent, QVariant::String, WE_PropertiesView::Tr(pszLabel), FromUtf8(value),
                                        WE_PropertiesView::Tr(pszTip));
  view.SetRowAction(pRow, [pRow, store] { store(ToUtf8(pRow->value())); });
  return pRow;
}

// Takes a finished label and tip, unlike AddText and AddInt, so the caller decides whether they
// are translated.
QtVariantProperty* AddFlag(WE_PropertiesView& view, QtProperty* pParent, const QString& label, bool bValue,
                           const QString& tip, std::function<void(bool)> store) {
  QtVariantProperty* pRow = view.AddRow(pParent, QVariant::Bool, label, bValue, tip);
  view.SetRowAction(pRow, [pRow, store] { store(pRow->value().toBool()); });
  return pRow;
}

QtVariantProperty* AddInt(WE_PropertiesView& view, QtProperty* pParent, const char* pszLabel, int iValue,
                          const char* pszTip, std::function<void(int)> store) {
  QtVariantProperty* pRow =
      view.AddRow(pParent, QVariant::Int, WE_PropertiesView::Tr(pszLabel), iValue, WE_PropertiesView::Tr(pszTip));
  view.SetRowAction(pRow, [pRow, store] { store(pRow->value().toInt()); });
  return pRow;
}

// One check box per message; the sub-rows of a response while it is on.
void AddMessageRows(WE_PropertiesView& view, WS_RSGNodeTrigger& trigger, WS_IEventResponder& responder,
                    QtProperty* pGroup, const SubRows& subRows) {
  // The sheets pass the same node as trigger and as responder: the first part lists the messages,
  // the second holds the responses. The action keeps this pointer and a copy of the hash, so it
  // does not depend on the message reference below.
  WS_IEventResponder* pResponder = &responder;
  for (uint32_t i = 0; i < trigger.GetRTMessageCount(); ++i) {
    const RT_Message& message = trigger.GetRTMessageRef(i);
    const uint32_t uHash = message.m_uNameHash;
    const bool bResponds = responder.HasResponse(uHash);
    QtVariantProperty* pRow = view.AddRow(pGroup, QVariant::Bool, FromUtf8(message.m_Name), bResponds,
                                          WE_PropertiesView::Tr("Enable Respond to message"));
    view.SetRowAction(pRow, [&view, pResponder, pRow, uHash] {
      // Adds a response only if there is none and the box is ticked. An existing response is
      // removed whatever the box says, so a second run for the same tick would take it away again.
      if (pResponder->HasResponse(uHash) || !pRow->value().toBool())
        pResponder->RemoveResponse(uHash);
      else
        pResponder->AddResponse(uHash);
      // The sub-rows were decided by bResponds when the pane was built, so only a rebuild makes
      // them appear or vanish after the switch.
      view.RequestRebuild();
    });
    // The callback may be empty, as for text nodes, whose responses have no settings to show.
    if (bResponds && subRows) subRows(pRow, uHash);
  }
}

// The "Select Particle File:" button: the chooser runs on a later pass of
// the event loop (the click that asked for it has returned by then); a
// choice is stored through the store and the pane rebuilt.
void AddParticleChooser(WE_PropertiesView& view, QtProperty* pParent,
                        std::function<bool(const std::string&)> store) {
  QtProperty* pButton = view.GetButtonProperty(WE_PropertiesView::Tr("Select Particle File:"));
  if (!pButton) return;
  pParent->addSubProperty(pButton);
  // The store returns whether the name really changed. It is copied into both lambdas because the
  // queued one runs after this action has ended.
  view.SetRowAction(pButton, [&view, store] {
    QMetaObject::invokeMethod(
        &view,
        [&view, store] {
          // The file dialog runs its own event loop, in which the selection can change. The object
          // shown beforehand is therefore noted and compared afterwards, so the choice cannot land
          // in another node.
          const XIDBase* pShown = view.GetObject();
          const QString dir = QString::fromStdString(QebHostPathOf("particles:/"));
          const QString chosen = QFileDialog::getOpenFileName(&view, WE_PropertiesView::Tr("Open Particle"), dir,
                                                              WE_PropertiesView::Tr("Particle Files (*.txt)"), nullptr,
                                                              QFileDialog::DontUseNativeDialog);
          const QString name = WE_TriggerSheets::ParticleFileName(chosen);
          // Nothing chosen, or the pane moved on while the chooser was open.
          if (name.isEmpty() || !pShown || view.GetObject() != pShown || !view.IsShownObjectAlive()) return;
          // Picking the name already stored reports no edit, but the pane is still rebuilt. The
          // rebuild is also what brings a new name into the text row, which the store does not
          // touch.
          if (store(name.toUtf8().constData())) view.ReportEdit();
          view.RequestRebuild();
        },
        Qt::QueuedConnection);
  });
}

bool AddParticleRows(WE_PropertiesView& view, WS_RSGNodeParticle& node, QtProperty* pGroup) {
  WS_RSGNodeParticle* pNode = &node;
  AddText(view, pGroup, "Idle Particle Filename", node.GetIdleParticleEvent().m_Filename, "Particle Filename",
          [pNode](const std::string& str) { pNode->GetIdleParticleEvent().m_Filename = str; });
  // The reference is taken inside the store, at the time of the choice. The comparison must come
  // before the assignment, or no change would ever be reported.
  AddParticleChooser(view, pGroup, [pNode](const std::string& str) {
    std::string& rName = pNode->GetIdleParticleEvent().m_Filename;
    const bool bChanged = rName != str;
    rName = str;
    return bChanged;
  });
  AddMessageRows(view, node, node, pGroup, [&view, pNode](QtProperty* pRow, uint32_t uHash) {
    // Indexing a map with [] creates an entry for a missing hash. This runs only for messages
    // HasResponse has just confirmed; the stores below use find, so that a late edit does not
    // bring back a removed response.
    AddText(view, pRow, "Particle Filename", pNode->GetParticleActions()[uHash].m_Filename, "Particle Filename",
            [pNode, uHash](const std::string& str) {
              auto it = pNode->GetParticleActions().find(uHash);
              if (it != pNode->GetParticleActions().end()) it->second.m_Filename = str;
            });
    AddParticleChooser(view, pRow, [pNode, uHash](const std::string& str) {
      auto it = pNode->GetParticleActions().find(uHash);
      // Without the response there is nowhere to store the name; false keeps the chooser from
      // reporting an edit.
      if (it == pNode->GetParticleActions().end()) return false;
      const bool bChanged = it->second.m_Filename != str;
      it->second.m_Filename = str;
      return bChanged;
    });
  });
  return true;
}

bool AddSoundRows(WE_PropertiesView& view, WS_RSGNodeSound& node, QtProperty* pGroup) {
  WS_RSGNodeSound* pNode = &node;
  AddText(view, pGroup, "Idle Sound Name", node.GetIdleSoundEvent().m_soundName, "Sound Name",
          [pNode](const std::string& str) { pNode->GetIdleSoundEvent().m_soundName = str; });
  AddInt(view, pGroup, "Pad Index", node.GetIdleSoundEvent().m_PadIndex, "Set the pad index",
         [pNode](int i) { pNode->GetIdleSoundEvent().m_PadIndex = i; });
  // The iterator serves only for the values shown at build time. The stores capture the hash and
  // go through the node's setters, so they hold nothing that removing a response could invalidate.
  AddMessageRows(view, node, node, pGroup, [&view, pNode](QtProperty* pRow, uint32_t uHash) {
    const auto it = pNode->GetSoundActions().find(uHash);
    if (it == pNode->GetSoundActions().end()) return;
    AddText(view, pRow, "Sound Name", it->second.m_soundName, "Sound Name",
            [pNode, uHash](const std::string& str) { pNode->SetResponseSoundName(uHash, str); });
    AddInt(view, pRow, "Pad Index", it->second.m_PadIndex, "Pad Index",
           [pNode, uHash](int i) { pNode->SetResponsePadIndex(uHash, i); });
  });
  return true;
}

bool AddTextRows(WE_PropertiesView& view, WS_RSGNodeText& node, QtProperty* pGroup) {
  WS_RSGNodeText* pNode = &node;
  AddText(view, pGroup, "Text", node.GetText(), "Text", [pNode](const std::string& str) { pNode->SetText(str); });
  // No callback for sub-rows: a text node's response can only be switched on or off.
  AddMessageRows(view, node, node, pGroup, nullptr);
  return true;
}

// A drop-down of the object's animations after an empty entry; the entry
// of the last animation of that name is current.
QtProperty* AddAnimationDropDown(WE_PropertiesView& view, QtProperty* pParent, const QString& label,
                                 WS_RSGNodeQEBObject& node, const std::string& strCurrent,
                                 std::function<void(const std::string&)> store) {
  // Entry 0 is the empty name, so animation i sits at entry i + 1. With the animations idle, run,
  // idle and the current name idle, iCurrent goes to 1 and ends at 3; a name that matches nothing
  // leaves it at 0.
  QStringList names{QString()};
  int iCurrent = 0;
  for (uint32_t i = 0; i < node.GetAnimationCount(); ++i) {
    const std::string strName = node.GetAnimationName(i);
    names.append(FromUtf8(strName));
    if (strName == strCurrent) iCurrent = static_cast<int>(names.size()) - 1;
  }
  QtProperty* pRow = view.AddDropDown(pParent, label, names, iCurrent);
  QtEnumPropertyManager& enums = view.GetEnumManager();
  // The list is copied into the action, so an index is resolved against the names the user saw,
  // even if the object's animations have changed since.
  view.SetRowAction(pRow, [pRow, names, store, &enums] {
    const int iIndex = enums.value(pRow);
    // Entry 0 stores an empty name, which clears the animation; an index outside the list stores
    // nothing.
    if (iIndex >= 0 && iIndex < names.size()) store(names[iIndex].toUtf8().constData());
  });
  return pRow;
}

// Works in two stages: visibility, collision, file name and the initialise button are offered for
// every node, the other rows only once the node has an instance.
bool AddEngineObjectRows(WE_PropertiesView& view, WS_RSGNodeQEBObject& node, QtProperty* pGroup) {
  WS_RSGNodeQEBObject* pNode = &node;
  AddFlag(view, pGroup, QStringLiteral("Is Visible"), node.IsVisible(), WE_PropertiesView::Tr("Is the QEB Object Visible?"),
          [pNode](bool b) { pNode->SetVisible(b); });
  AddFlag(view, pGroup, WE_PropertiesView::Tr("Collidable"), node.IsCollidable(), WE_PropertiesView::Tr("Collidable"),
          [pNode](bool b) { pNode->SetCollidable(b); });
  AddText(view, pGroup, "QEB Filename", node.GetFilename(), "QEB Filename",
          [pNode](const std::string& str) { pNode->SetFilename(str); });
  if (QtProperty* pButton = view.GetButtonProperty(WE_PropertiesView::Tr("Initialise QEB Object"))) {
    pGroup->addSubProperty(pButton);
    // PrepareRuntime may give the node its instance; the rebuild then runs this sheet again and
    // gets past the instance test below.
    view.SetRowAction(pButton, [&view, pNode] {
      pNode->PrepareRuntime();
      view.RequestRebuild();
    });
  }
  // Scale, animations and also the message boxes are left out without an instance. The result is
  // still true, because rows have been added.
  if (!node.GetInstance()) return true;

  const XVector3f scale = node.GetQEBObjectScale();
  QtVariantProperty* pScale = view.AddRow(pGroup, QVariant::PointF, WE_PropertiesView::Tr("Qeb Scale"),
                                          QPointF(scale.x, scale.y), WE_PropertiesView::Tr("Scale (X, Y)"));
  // The point row has X and Y sub-rows of its own; the step is set on them so that the spin arrows
  // move a scale by 0.1.
  for (QtProperty* pComponent : pScale->subProperties())
    view.GetVariantManager().setAttribute(pComponent, QStringLiteral("singleStep"), 0.1);
  // The row shows only X and Y. Z is read from the node at the time of the edit and written back
  // unchanged.
  view.SetRowAction(pScale, [pNode, pScale] {
    const QPointF p = pScale->value().toPointF();
    pNode->SetQEBObjectScale({static_cast<float>(p.x()), static_cast<float>(p.y()), pNode->GetQEBObjectScale().z});
  });
  AddAnimationDropDown(view, pGroup, QStringLiteral("Idle Animation"), node, node.GetIdleAnimation().m_QEBAnimationName,
                       [pNode](const std::string& str) { pNode->GetIdleAnimation().m_QEBAnimationName = str; });
  AddFlag(view, pGroup, QStringLiteral("Environmental Influence"), node.IsEnvironmentalInfluenceOnIdle(),
          WE_PropertiesView::Tr("Environmental Influence (Wind, etc..)"),
          [pNode](bool b) { pNode->SetEnvironmentalInfluenceOnIdle(b); });
  AddMessageRows(view, node, node, pGroup, [&view, pNode](QtProperty* pRow, uint32_t uHash) {
    // Used only for the values shown while building; no action keeps this pointer.
    WS_QebEventDef* pAction = pNode->FindResponse(uHash);
    if (!pAction) return;
    // Wraps a setter so that it looks up the response on each edit and does nothing if it has
    // gone. The generic value parameter lets one wrapper serve both the string and the bool
    // stores.
    auto withAction = [pNode, uHash](auto apply) {
      return [pNode, uHash, apply](auto value) {
        if (WS_QebEventDef* p = pNode->FindResponse(uHash)) apply(*p, value);
      };
    };
    AddAnimationDropDown(view, pRow, WE_PropertiesView::Tr("Animation"), *pNode, pAction->m_QEBAnimationName,
                         withAction([](WS_QebEventDef& a, const std::string& str) { a.m_QEBAnimationName = str; }));
    AddFlag(view, pRow, WE_PropertiesView::Tr("Detach from father"), pAction->m_bDetachFromFatherNode, QString(),
            withAction([](WS_QebEventDef& a, bool b) { a.m_bDetachFromFatherNode = b; }));
    AddFlag(view, pRow, WE_PropertiesView::Tr("Compute gravity for animation"), pAction->m_bUseComputedGravity, QString(),
            withAction([](WS_QebEventDef& a, bool b) { a.m_bUseComputedGravity = b; }));
    QtVariantProperty* pGravity = view.AddRow(pRow, QVariant::Double, WE_PropertiesView::Tr("Gravity Acc Mult"),
                                              static_cast<double>(pAction->m_fGravityMultiplier));
    // There is no helper for double rows, so this action repeats by hand the lookup that
    // withAction does for the others.
    view.SetRowAction(pGravity, [pNode, uHash, pGravity] {
      if (WS_QebEventDef* p = pNode->FindResponse(uHash))
        p->m_fGravityMultiplier = static_cast<float>(pGravity->value().toDouble());
    });
  });
  return true;
}

}  // namespace

// For "/fx/fire.big.txt" the file name is "fire.big.txt", the first dot is at 4, and the result is
// "fire.txt". A name without a dot, such as "smoke", becomes "smoke.txt". The folder is dropped,
// wherever the file was chosen.
QString WE_TriggerSheets::ParticleFileName(const QString& chosenPath) {
  if (chosenPath.isEmpty()) return QString();
  const QString fileName = QFileInfo(chosenPath).fileName();
  const int iDot = fileName.indexOf(QLatin1Char('.'));
  const QString base = iDot < 0 ? fileName : fileName.left(iDot);
  // A name that starts with its dot, such as ".txt", leaves no base and counts as no choice.
  if (base.isEmpty()) return QString();
  return base + QStringLiteral(".txt");
}

// A responder that is none of the four kinds below also gives false with nothing added. The tests
// run in order and the first match decides the sheet.
bool WE_TriggerSheets::AddProperties(WE_PropertiesView& view, WS_SGNodeBase& node, QtProperty* pGroup) {
  if (!dynamic_cast<WS_IEventResponder*>(&node)) return false;
  if (auto* pParticle = dynamic_cast<WS_RSGNodeParticle*>(&node)) return AddParticleRows(view, *pParticle, pGroup);
  if (auto* pSound = dynamic_cast<WS_RSGNodeSound*>(&node)) return AddSoundRows(view, *pSound, pGroup);
  if (auto* pText = dynamic_cast<WS_RSGNodeText*>(&node)) return AddTextRows(view, *pText, pGroup);
  if (auto* pObject = dynamic_cast<WS_RSGNodeQEBObject*>(&node)) return AddEngineObjectRows(view, *pObject, pGroup);
  return false;
}
