// The object pane's common sheets: "Base Information" for every object,
// "Resource Details" for world resources, and for world scene-graph nodes
// "General Information", "Transformations" and the "Specific Information"
// group filled by the node's kind (the random-start and trigger kinds by
// their own sheets).
#pragma once

class QtButtonPropertyManager;
class QtProperty;
class WE_PropertiesView;
class WSRM_Resource;
class WS_SGNodeBase;
class XIDBase;

class WE_NodeSheets {
 public:
  // The "Name" row is editable only for a scene-graph node.
  static void AddBaseInformation(WE_PropertiesView& view, XIDBase& object, bool bNameEditable);
  static bool AddResourceDetails(WE_PropertiesView& view, WSRM_Resource& resource);
  // Every node group; the "Parent" row (made by the manager, only when
  // the pane has an editor window) is returned, else null.
  static QtProperty* AddNodeSheets(WE_PropertiesView& view, WS_SGNodeBase& node, QtButtonPropertyManager& parentManager,
                                   bool bWithParentRow);
  // The kind's rows in "Specific Information"; false when the kind adds
  // none (the group is then added only for the kinds shown with an empty
  // group).
  static bool AddSpecificInformation(WE_PropertiesView& view, WS_SGNodeBase& node, QtProperty* pGroup);
  // Whether the kind shows "Specific Information" even when empty.
  static bool ShowsEmptySpecificGroup(unsigned uType);
  // "reslist.txt" of the system folder written again, and the outcome
  // logged; true when it was written.
  static bool SaveResourceList();
};
