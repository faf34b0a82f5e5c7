// The set-up metadata: the three parsers on small files, the item
// definition tree's rules, the load of the shipped files and what they
// describe, and a load that stops at a missing file.
#include "editor/WE_MSLevelMetaData.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/WE_MSLevelData.h"
#include "editor/WE_MSPropertyTypes.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/editor/WE_MSTestSupport.h"

namespace {

namespace fs = std::filesystem;
using QebScript::Datum;
using wemstest::HostCapture;

// The name is given to the parser as the source of the tree; the tests look for it in the
// warnings. On a text that does not parse, the failure is recorded and a null pointer is returned,
// because an ASSERT is not possible in a function with a result.
QebPtr<Datum> ParseText(const std::string& strText, const char* pszName = "test.txt") {
  QebPtr<Datum> pTree = Datum::Parse(pszName, strText.data(), strText.data() + strText.size());
  EXPECT_NE(pTree.Get(), nullptr) << strText;
  return pTree;
}

// What Qt's debug output said while alive.
class DebugCapture {
 public:
  // The lines are shared by all captures, so they are emptied first; otherwise messages of an
  // earlier test would be counted. Qt takes a plain function pointer as handler, so the lambda can
  // capture nothing and reaches the lines through the static function.
  DebugCapture() {
    Lines().clear();
    m_pfnPrevious = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      // Messages of other kinds are dropped while the capture is alive, not passed on to the
      // previous handler.
      if (type == QtDebugMsg) Lines().push_back(text.toStdString());
    });
  }
  // Puts back the handler that was active before, so captures must end in the reverse order of
  // their creation, as locals in a scope do.
  ~DebugCapture() { qInstallMessageHandler(m_pfnPrevious); }
  static std::vector<std::string>& Lines() {
    // A function-local static outlives the capture object, so the handler and the checks can use
    // the list without an instance.
    static std::vector<std::string> s;
    return s;
  }

 private:
  QtMessageHandler m_pfnPrevious = nullptr;
};

// Makes a plain item, or a list when size paths are given. The caller owns the result until an
// AddChild succeeds; a refused item remains the caller's to delete.
WE_MSItemDef* NewDef(const char* pszId, const QStringList& listSizePaths = QStringList()) {
  return new WE_MSItemDef(QString::fromLatin1(pszId), QString(), QString(), QString(), QString(), QString(),
                          listSizePaths, 0, QList<WE_MSItemDef::InitEntry>());
}

// --- the item definition tree ------------------------------------------------------

TEST(WE_MSItemDefTest, AddChildRefusesNullParentedAndSecondListChildren) {
  WE_MSItemDef plain(QStringLiteral("plain"), QString(), QString(), QString(), QString(), QString(),
                     QStringList(), 0, QList<WE_MSItemDef::InitEntry>());
  // The size path is what makes this item a list and so limits it to one child. The item named
  // plain, with no size path, takes several.
  WE_MSItemDef list(QStringLiteral("list"), QString(), QString(), QString(), QString(), QString(),
                    QStringList{QStringLiteral("Count.Value")}, 6, QList<WE_MSItemDef::InitEntry>());
  EXPECT_FALSE(plain.AddChild(nullptr));
  WE_MSItemDef* pA = NewDef("a");
  WE_MSItemDef* pB = NewDef("b");
  ASSERT_TRUE(plain.AddChild(pA));
  ASSERT_TRUE(plain.AddChild(pB));  // a plain item takes any number
  EXPECT_EQ(pA->GetParent(), &plain);
  // The refusal must leave the existing link alone: the item stays under its first parent, so it
  // cannot end up in two trees.
  EXPECT_FALSE(list.AddChild(pA));  // already parented
  EXPECT_EQ(pA->GetParent(), &plain);
  WE_MSItemDef* pEntry = NewDef("entry");
  ASSERT_TRUE(list.AddChild(pEntry));
  WE_MSItemDef* pSecond = NewDef("second");
  EXPECT_FALSE(list.AddChild(pSecond));  // a list has one template
  // No parent may be set on a refused item. It is still owned here, which is why the next line
  // deletes it.
  EXPECT_EQ(pSecond->GetParent(), nullptr);
  delete pSecond;
  EXPECT_EQ(list.GetChildCount(), 1);
  EXPECT_EQ(plain.GetChildCount(), 2);
  // The plain item has two children, so 2 is the first index past the end. Negative and large
  // indices must give null as well.
  for (int i : {-1, 2, 100}) EXPECT_EQ(plain.GetChild(i), nullptr) << i;
  EXPECT_EQ(plain.GetChild(0), pA);
  EXPECT_EQ(plain.GetChild(1), pB);
  EXPECT_EQ(list.GetChild(0), pEntry);
}

// --- the tree file ------------------------------------------------------------------

TEST(WE_MSLevelMetaDataParseTest, TheTreeFileGivesARootOfItsEntriesInFileOrder) {
  // Both captures are set up before the parser runs, since its warnings and its progress line are
  // checked at the end.
  HostCapture host;
  DebugCapture debug;
  const QebPtr<Datum> pSource = ParseText(R"meta(TreeViewDefs =
{
    second =
    {
        nametext = "Second";      // names in any case
        ItemType = "Thing";
        HelpText = "Help";
        RootPath = "m_Match";
        NameTextPath = "MissionName.Value";
    }
    first =
    {
        NameText = "Items (%size%/%max%)";
        RootPath = "m_Match.Teams";
        ListSizePaths = "Count.Value";
        ListSizePaths = "Other.Count.Value";
        listsizepaths = "not.counted";
        ListMaxSize = 6;
        InitMatchspec = { InitPath = "Health.Value"; InitValue = 100; }
        InitMatchspec = { InitPath = "Name.Value"; InitValue = "Zed"; }
        InitMatchspec = { InitPath = "Scale.Value"; InitValue = 1.5; }
        InitMatchspec = { InitPath = "Flag.Value"; InitValue = true; }
        InitMatchspec = { InitPath = ""; InitValue = 1; }
        InitMatchspec = { InitValue = 2; }
        InitMatchspec = { InitPath = "NoValue"; }
        Children =
        {
            entry = { RootPath = "[%index%]"; Children = { leaf = { NameText = "Leaf"; } } }
            extra = { RootPath = "[%index%]"; }
        }
    }
})meta",
                                          "trees.txt");
  // The parser requires a null destination and sets it to a newly made root.
  WE_MSItemDef* pRoot = nullptr;
  ASSERT_TRUE(WE_MSLevelMetaData::ParseTreeViewData(pSource, pRoot));
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(pRoot->itemId, QStringLiteral("root"));
  EXPECT_TRUE(pRoot->NameText.isEmpty() && pRoot->RootPath.isEmpty() && !pRoot->IsList());
  EXPECT_EQ(pRoot->GetParent(), nullptr);
  // The entries are named so that file order and alphabetical order differ: "second" comes first
  // in the file and must be child 0.
  ASSERT_EQ(pRoot->GetChildCount(), 2);

  const WE_MSItemDef* pSecond = pRoot->GetChild(0);
  EXPECT_EQ(pSecond->itemId, QStringLiteral("second"));
  EXPECT_EQ(pSecond->NameText, QStringLiteral("Second"));
  EXPECT_EQ(pSecond->ItemType, QStringLiteral("Thing"));
  EXPECT_EQ(pSecond->HelpText, QStringLiteral("Help"));
  EXPECT_EQ(pSecond->RootPath, QStringLiteral("m_Match"));
  EXPECT_EQ(pSecond->NameTextPath, QStringLiteral("MissionName.Value"));
  EXPECT_EQ(pSecond->ListMaxSize, 0u);
  EXPECT_EQ(pSecond->GetParent(), pRoot);

  const WE_MSItemDef* pFirst = pRoot->GetChild(1);
  EXPECT_EQ(pFirst->itemId, QStringLiteral("first"));
  // The source has three lines of this kind, and the one in lower case is left out. A repeated
  // field is therefore collected by its exact name, while a single field such as nametext is found
  // in any case.
  EXPECT_EQ(pFirst->ListSizePaths, (QStringList{QStringLiteral("Count.Value"), QStringLiteral("Other.Count.Value")}));
  EXPECT_EQ(pFirst->ListMaxSize, 6u);
  // The values keep their token kinds; entries without a path add nothing.
  struct Init {
    const char* pszPath;
    const char* pszValue;
    // The kind is kept next to the text because the text alone loses it: 100 is an unsigned
    // number, "Zed" a quoted text, 1.5 a real number and true an identifier.
    uint32_t uKind;
  } const kInits[] = {
      {"Health.Value", "100", QebScript::kToken_Unsigned},
      {"Name.Value", "Zed", QebScript::kToken_Text},
      {"Scale.Value", "1.5", QebScript::kToken_Real},
      {"Flag.Value", "true", QebScript::kToken_Ident},
  };
  // Seven InitMatchspec blocks are in the source and four remain. The dropped ones have an empty
  // path, no path or no value.
  ASSERT_EQ(pFirst->InitMatchspec.size(), static_cast<int>(std::size(kInits)));
  for (size_t i = 0; i < std::size(kInits); ++i) {
    const WE_MSItemDef::InitEntry& entry = pFirst->InitMatchspec.at(static_cast<int>(i));
    EXPECT_EQ(entry.InitPath.toStdString(), kInits[i].pszPath);
    EXPECT_STREQ(entry.InitValue.GetText(), kInits[i].pszValue);
    EXPECT_EQ(entry.InitValue.GetType(), kInits[i].uKind) << kInits[i].pszPath;
  }
  // A list keeps its first child definition, with that one's own children.
  ASSERT_EQ(pFirst->GetChildCount(), 1);
  EXPECT_EQ(pFirst->GetChild(0)->itemId, QStringLiteral("entry"));
  ASSERT_EQ(pFirst->GetChild(0)->GetChildCount(), 1);
  EXPECT_EQ(pFirst->GetChild(0)->GetChild(0)->NameText, QStringLiteral("Leaf"));

  // What was skipped is said, naming the file and the entry.
  int iWarnings = 0;
  for (const HostCapture::Record& r : HostCapture::Records()) {
    // Level 30 is a warning; records of other levels are passed over and do not count towards the
    // three expected.
    if (r.iLevel != 30) continue;
    ++iWarnings;
    EXPECT_NE(r.strMessage.find("trees.txt"), std::string::npos) << r.strMessage;
  }
  EXPECT_EQ(iWarnings, 3);
  EXPECT_TRUE(HostCapture::Said("entry 'extra'"));
  EXPECT_TRUE(HostCapture::Said("entry 'InitMatchspec'"));
  // Exactly one progress line for the whole file: nested Children blocks are parsed without
  // announcing themselves again.
  ASSERT_EQ(DebugCapture::Lines().size(), 1u);
  EXPECT_EQ(DebugCapture::Lines()[0], "parsing metadata from trees.txt");
  // The parsed tree belongs to the caller. The test deletes just the root, not the items below it.
  delete pRoot;
}

TEST(WE_MSLevelMetaDataParseTest, TheTreeParserNeedsASourceAndAnEmptyDestination) {
  WE_MSItemDef* pRoot = nullptr;
  // Without a source the call fails and the destination stays null, so there is nothing to delete
  // afterwards.
  EXPECT_FALSE(WE_MSLevelMetaData::ParseTreeViewData(QebPtr<Datum>(), pRoot));
  EXPECT_EQ(pRoot, nullptr);
  // A file of one empty block is a root without items.
  ASSERT_TRUE(WE_MSLevelMetaData::ParseTreeViewData(ParseText("TreeViewDefs = { }"), pRoot));
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(pRoot->GetChildCount(), 0);
  // Kept to show that the refused call neither replaces the tree already held nor adds the item
  // "a" to it.
  WE_MSItemDef* pHeld = pRoot;
  // Has to exist before the next call, which breaks the parser's precondition on purpose: the
  // assertion is then captured and can be checked by its expression.
  QebAssertCapture asserts;
  EXPECT_FALSE(WE_MSLevelMetaData::ParseTreeViewData(ParseText("T = { a = { } }"), pRoot));
  EXPECT_EQ(pRoot, pHeld);
  EXPECT_EQ(pRoot->GetChildCount(), 0);
  EXPECT_TRUE(asserts.HasExpression("pDestination == nullptr"));
  delete pRoot;
}

// --- the preset and property files ---------------------------------------------------

TEST(WE_MSLevelMetaDataParseTest, PresetTypesKeepTheFirstOfANameAndSkipIncompleteOnes) {
  HostCapture host;
  WE_MSLevelMetaData::PresetTypeMap presets;
  // Stands for the result of an earlier load. It must not appear among the keys below, so the
  // parser clears the map and does not merge into it.
  presets.insert(QStringLiteral("Stale"), new PresetTypeDef);  // emptied first
  ASSERT_TRUE(WE_MSLevelMetaData::ParsePresetTypesData(ParseText(R"meta(PresetTypes =
{
    Colour = { NameText = "Colour"; Options = { a = { NameText = "Red"; Value = "0"; } b = { Value = "1"; } } }
    Colour = { NameText = "Second"; Options = { } }
    NoOptions = { NameText = "x"; }
    NoName = { Options = { a = { NameText = "A"; Value = "a"; } } }
    Empty = { NameText = "Nothing"; Options = { } }
})meta",
                                                                 "presets.txt"),
                                                       presets));
  // Two names remain from five blocks: the second Colour is a repeat, NoOptions has no options
  // block and NoName has no display text.
  EXPECT_EQ(presets.keys(), (QList<QString>{QStringLiteral("Colour"), QStringLiteral("Empty")}));
  const PresetTypeDef* pColour = presets.value(QStringLiteral("Colour"));
  ASSERT_NE(pColour, nullptr);
  EXPECT_EQ(pColour->NameText, QStringLiteral("Colour"));
  ASSERT_EQ(pColour->Options.size(), 2);
  EXPECT_EQ(pColour->Options[0].NameText, QStringLiteral("Red"));
  EXPECT_EQ(pColour->Options[0].Value, QStringLiteral("0"));
  // An option without a display text is kept with an empty one, while a preset type without it is
  // skipped as a whole.
  EXPECT_TRUE(pColour->Options[1].NameText.isEmpty());
  EXPECT_EQ(pColour->Options[1].Value, QStringLiteral("1"));
  // An options block that is there but empty is valid. It is the missing block that makes a preset
  // type incomplete.
  EXPECT_TRUE(presets.value(QStringLiteral("Empty"))->Options.isEmpty());
  EXPECT_TRUE(HostCapture::Said("presets.txt: entry 'NoOptions'"));
  EXPECT_TRUE(HostCapture::Said("presets.txt: entry 'NoName'"));
  EXPECT_FALSE(WE_MSLevelMetaData::ParsePresetTypesData(QebPtr<Datum>(), presets));
  // The map holds plain pointers, so the definitions still in it are deleted by hand.
  for (PresetTypeDef* p : presets) delete p;
}

TEST(WE_MSLevelMetaDataParseTest, PropertyRowsReadTheirFieldsAndARangeOnlyWithBothBounds) {
  HostCapture host;
  WE_MSLevelMetaData::PropertyDefMap properties;
  ASSERT_TRUE(WE_MSLevelMetaData::ParsePropertiesData(ParseText(R"meta(PropertyViewDefs =
{
    thing =
    {
        PropertyDef =
        {
            NameText = "Full"; HelpText = "Help"; ValuePath = "A.Value"; DependsOnPath = "B.Value";
            Type = "enum"; PresetType = "Colour"; EditAction = "Pick"; ReadOnly = true; Hidden = false;
            MinValue = -1.5; MaxValue = 10;
        }
        PropertyDef = { NameText = "MinOnly"; MinValue = 3; }
        PropertyDef = { NameText = "MaxOnly"; MaxValue = 3; }
        Property = { NameText = "Misnamed"; }
        PropertyDef = { NameText = "Flags"; readonly = false; HIDDEN = true; }
    }
    thing = { PropertyDef = { NameText = "Second of the name"; } }
    bare = { }
})meta",
                                                              "rows.txt"),
                                                    properties));
  // The keys come back sorted and not in file order, where thing stands before bare.
  EXPECT_EQ(properties.keys(), (QList<QString>{QStringLiteral("bare"), QStringLiteral("thing")}));
  // An item with an empty block has an entry with no rows, which is different from an item that is
  // not in the map.
  EXPECT_TRUE(properties.value(QStringLiteral("bare")).isEmpty());
  const QList<WE_MSPropertyDef> rows = properties.value(QStringLiteral("thing"));
  // Five rows are written under the first thing and four are kept, because the one called Property
  // is not recognised. The row of the second thing block is not added to these either.
  ASSERT_EQ(rows.size(), 4);
  const WE_MSPropertyDef& full = rows[0];
  EXPECT_EQ(full.NameText, QStringLiteral("Full"));
  EXPECT_EQ(full.HelpText, QStringLiteral("Help"));
  EXPECT_EQ(full.ValuePath, QStringLiteral("A.Value"));
  EXPECT_EQ(full.DependsOnPath, QStringLiteral("B.Value"));
  EXPECT_EQ(full.Type, QStringLiteral("enum"));
  EXPECT_EQ(full.PresetType, QStringLiteral("Colour"));
  EXPECT_EQ(full.EditAction, QStringLiteral("Pick"));
  EXPECT_TRUE(full.ReadOnly);
  EXPECT_FALSE(full.Hidden);
  EXPECT_TRUE(full.bHasRange);
  // Exact comparison is fine here: -1.5 and 10 can both be held by a float without rounding. The
  // source gives one bound as a real number and the other as a whole one.
  EXPECT_EQ(full.MinValue, -1.5f);
  EXPECT_EQ(full.MaxValue, 10.0f);
  // With one bound given, even the stated 3 is dropped, and both ends stay 0. Code that uses the
  // bounds must therefore look at bHasRange first, or it would clamp to 0.
  for (int i : {1, 2}) {
    EXPECT_FALSE(rows[i].bHasRange) << i;
    EXPECT_EQ(rows[i].MinValue, 0.0f) << i;
    EXPECT_EQ(rows[i].MaxValue, 0.0f) << i;
  }
  // Index 3, not 4, since the misnamed row before it takes no place. Its two flags are written in
  // lower and upper case and must still be found.
  EXPECT_EQ(rows[3].NameText, QStringLiteral("Flags"));
  EXPECT_FALSE(rows[3].ReadOnly);
  EXPECT_TRUE(rows[3].Hidden);
  EXPECT_TRUE(HostCapture::Said("rows.txt: entry 'Property'"));
  EXPECT_FALSE(WE_MSLevelMetaData::ParsePropertiesData(QebPtr<Datum>(), properties));
}

// --- the shipped files ------------------------------------------------------------------

class WE_MSLevelMetaDataLoadTest : public ::testing::Test {
 protected:
  // The metadata is a shared instance, so it is emptied after each test. TearDown also runs when
  // an ASSERT has ended the test early.
  void TearDown() override { WE_MSLevelMetaData::GetInstance()->Clear(); }
};

TEST_F(WE_MSLevelMetaDataLoadTest, TheLookUpsAnswerForKnownNamesOnly) {
  wemstest::DataRoot root;
  WE_MSLevelMetaData* pMeta = WE_MSLevelMetaData::GetInstance();
  ASSERT_TRUE(pMeta->LoadMetaData());
  // Starts with one row in it, so that an empty list after a failed look-up proves the call
  // cleared it. The loop refills it for each name for the same reason.
  QList<WE_MSPropertyDef> rows{WE_MSPropertyDef{}};
  // "TEAM" fails although "team" exists: unlike field names in the files, item ids are looked up
  // with their case.
  for (const char* pszId : {"", "no_such_item", "TEAM"}) {
    rows = {WE_MSPropertyDef{}};
    EXPECT_FALSE(pMeta->GetPropertyDefs(QString::fromLatin1(pszId), rows)) << pszId;
    EXPECT_TRUE(rows.isEmpty()) << pszId;
  }
  EXPECT_TRUE(pMeta->GetPropertyDefs(QStringLiteral("team"), rows));
  EXPECT_FALSE(rows.isEmpty());
  PresetTypeDef stale;
  // Points at a local object on purpose. A failed look-up must set the pointer to null, so a
  // caller cannot go on with the preset of an earlier one.
  PresetTypeDef* pPreset = &stale;
  EXPECT_FALSE(pMeta->GetPresetType(QStringLiteral("NoSuchPreset"), pPreset));
  EXPECT_EQ(pPreset, nullptr);
  EXPECT_TRUE(pMeta->GetPresetType(QStringLiteral("TeamColour"), pPreset));
  ASSERT_NE(pPreset, nullptr);
  EXPECT_EQ(pPreset->Options.size(), 6);
  // A second load starts from nothing and gives the same.
  const int iItems = pMeta->GetRootItemDef()->GetChildCount();
  ASSERT_TRUE(pMeta->LoadMetaData());
  // If the second load added to the first, this count would double.
  EXPECT_EQ(pMeta->GetRootItemDef()->GetChildCount(), iItems);
  pMeta->Clear();
  EXPECT_EQ(pMeta->GetRootItemDef(), nullptr);
  EXPECT_TRUE(pMeta->GetPresetTypes().isEmpty());
  EXPECT_TRUE(pMeta->GetPropertyDefMap().isEmpty());
}

// Every item of the shipped tree, every row and preset it names, checked
// against the full default set-up: what the metadata points at is there.
TEST_F(WE_MSLevelMetaDataLoadTest, TheShippedFilesDescribeTheSetUpTheEditorHolds) {
  wemstest::DataRoot root;
  HostCapture host;
  DebugCapture debug;
  WE_MSLevelMetaData* pMeta = WE_MSLevelMetaData::GetInstance();
  ASSERT_TRUE(pMeta->LoadMetaData());
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list of records.
  EXPECT_TRUE(HostCapture::Records().empty()) << HostCapture::Records().front().strMessage;
  // The order of these lines is also the order of loading: tree, presets, properties. The test on
  // missing files builds on it.
  EXPECT_EQ(DebugCapture::Lines(),
            (std::vector<std::string>{"\nloading and parsing matchspec meta-data\n",
                                      "parsing metadata from data_dir:/TreeViewDefs_Setup.txt",
                                      "parsing metadata from data_dir:/PresetTypes.txt",
                                      "parsing metadata from data_dir:/PropertyViewDefs.txt"}));
  const WE_MSItemDef* pRoot = pMeta->GetRootItemDef();
  ASSERT_NE(pRoot, nullptr);
  // The full default is the reference because its lists have entries: it holds 12 vehicles, where
  // the ordinary default has a vehicle count of 0.
  const QebScript::Datum* pFull = WE_MSLevelData::GetInstance()->GetDefaultFull().Get();
  ASSERT_NE(pFull, nullptr);

  // Filled by the walk below and keyed by id alone, so an id that occurs in two places keeps the
  // parent visited last.
  std::map<std::string, std::string> parents;  // item id -> parent item id
  std::set<std::string> types;
  // A std::function is used because the lambda calls itself for the children, and it can capture
  // this variable by reference while being assigned to it.
  const std::function<void(const WE_MSItemDef&, const std::string&)> walk = [&](const WE_MSItemDef& item,
                                                                                const std::string& strParentPath) {
    std::string strPath = item.RootPath.toStdString();
    // The placeholder is 7 characters long and becomes "0", so "[%index%]" turns into "[0]". The
    // replacement does not contain the placeholder, so the loop ends.
    for (size_t at; (at = strPath.find("%index%")) != std::string::npos;) strPath.replace(at, 7, "0");
    // A path is relative to the parent's: "[0]" under "m_Match.Teams" gives "m_Match.Teams.[0]".
    // An item without a path of its own takes its parent's unchanged, and below a parent with an
    // empty path its own path stands as it is.
    if (!strParentPath.empty() && !strPath.empty()) strPath = strParentPath + "." + strPath;
    if (strPath.empty()) strPath = strParentPath;
    const std::string strId = item.itemId.toStdString();
    SCOPED_TRACE(strId + " at " + strPath);
    EXPECT_NE(pFull->Find(strPath.c_str()), nullptr);
    for (const QString& size : item.ListSizePaths)
      EXPECT_NE(pFull->Find((strPath + "." + size.toStdString()).c_str()), nullptr) << size.toStdString();
    // A list without a template could not create an entry, and one with a maximum of 0 could not
    // take any.
    if (item.IsList()) {
      EXPECT_EQ(item.GetChildCount(), 1);
      EXPECT_GT(item.ListMaxSize, 0u);
    }
    for (const WE_MSItemDef::InitEntry& init : item.InitMatchspec)
      EXPECT_NE(pFull->Find((strPath + "." + init.InitPath.toStdString()).c_str()), nullptr)
          << init.InitPath.toStdString();
    if (!item.NameTextPath.isEmpty()) {
      EXPECT_NE(pFull->Find((strPath + "." + item.NameTextPath.toStdString()).c_str()), nullptr);
    }
    QList<WE_MSPropertyDef> rows;
    // An item may have no rows at all, so a failed look-up is no error here.
    if (pMeta->GetPropertyDefs(item.itemId, rows)) {
      QStringList valuePaths;
      // Collected before the rows are checked, because a row may depend on one that stands later
      // in the list.
      for (const WE_MSPropertyDef& row : rows) valuePaths.append(row.ValuePath);
      for (const WE_MSPropertyDef& row : rows) {
        SCOPED_TRACE(row.NameText.toStdString());
        types.insert(row.Type.toStdString());
        // A result below kType_Max means that the type name is a known one.
        EXPECT_LT(WE_MSPropertyTypes::GetType(row.Type), WE_MSPropertyTypes::kType_Max) << row.Type.toStdString();
        EXPECT_NE(pFull->Find((strPath + "." + row.ValuePath.toStdString()).c_str()), nullptr);
        if (row.Type == QStringLiteral("enum")) {
          PresetTypeDef* pPreset = nullptr;
          EXPECT_TRUE(pMeta->GetPresetType(row.PresetType, pPreset)) << row.PresetType.toStdString();
        }
        if (!row.DependsOnPath.isEmpty()) {
          EXPECT_TRUE(valuePaths.contains(row.DependsOnPath));
        }
        if (row.bHasRange) {
          // Equal bounds are allowed; only a range turned round fails.
          EXPECT_LE(row.MinValue, row.MaxValue);
        }
      }
    }
    for (int i = 0; i < item.GetChildCount(); ++i) {
      // Recorded by the parent for its children, so the root itself does not become a key.
      parents[item.GetChild(i)->itemId.toStdString()] = strId;
      walk(*item.GetChild(i), strPath);
    }
  };
  walk(*pRoot, "");

  // The kinds the tree and the markers build on, with their parents.
  const std::map<std::string, std::string> kKinds = {
      {"teams", "root"},        {"team", "teams"},
      {"team_zarn", "team_zarns"}, {"vehicles", "root"},
      {"vehicle", "vehicles"},  {"placed_mine", "mines"},
      {"placed_oil_barrel", "oil_barrels"}, {"placed_crate", "crates"},
      {"placed_sentry_gun", "sentry_guns"}, {"placed_electromagnet", "electromagnets"},
  };
  // The subscript creates an empty text for an id that the walk did not meet, so a missing item
  // shows as a mismatch with its name and does not stop the test.
  for (const auto& [strId, strParent] : kKinds) EXPECT_EQ(parents[strId], strParent) << strId;
  EXPECT_EQ(parents["team_zarns"], "team");
  // Every placed object can be found in the world and moved there.
  for (const char* pszId :
       {"team_zarn", "vehicle", "placed_mine", "placed_oil_barrel", "placed_crate", "placed_sentry_gun",
        "placed_electromagnet"}) {
    QList<WE_MSPropertyDef> rows;
    ASSERT_TRUE(pMeta->GetPropertyDefs(QString::fromLatin1(pszId), rows)) << pszId;
    // Becomes true only when a row named Position exists and has the type vector2. A missing row
    // and one of another type both fail.
    bool bPosition = false;
    for (const WE_MSPropertyDef& row : rows)
      if (row.NameText == QStringLiteral("Position")) bPosition = row.Type == QStringLiteral("vector2");
    EXPECT_TRUE(bPosition) << pszId;
  }
  // The kinds that carry an event-system id show it, read-only.
  for (const char* pszId : {"team", "team_zarn", "placed_mine", "placed_oil_barrel", "placed_crate"}) {
    QList<WE_MSPropertyDef> rows;
    ASSERT_TRUE(pMeta->GetPropertyDefs(QString::fromLatin1(pszId), rows)) << pszId;
    // Works like the position check: the row must exist and also be read-only.
    bool bId = false;
    for (const WE_MSPropertyDef& row : rows)
      if (row.NameText == QStringLiteral("ID")) bId = row.ReadOnly;
    EXPECT_TRUE(bId) << pszId;
  }
  // The choices of the team colour and the vehicle kind.
  for (const char* pszPreset : {"TeamColour", "VehicleKind"}) {
    PresetTypeDef* pPreset = nullptr;
    ASSERT_TRUE(pMeta->GetPresetType(QString::fromLatin1(pszPreset), pPreset)) << pszPreset;
    EXPECT_FALSE(pPreset->Options.isEmpty()) << pszPreset;
  }
  EXPECT_GE(types.size(), 10u);
}

TEST_F(WE_MSLevelMetaDataLoadTest, ALoadStopsAtTheFirstFileThatIsMissingOrBroken) {
  const fs::path folder = fs::absolute("we_msmeta_scratch");
  const fs::path system = folder / "UIData" / "system";
  const fs::path shipped = fs::path(test_support::SourceDataFolder()) / "UIData" / "system";
  struct Case {
    const char* pszCase;
    const char* pszTree;     // "": missing; null: the shipped file
    const char* pszPresets;
    const char* pszRows;
    // There is no such flag for the properties: each case stops at the property file at the
    // latest, so that map has to be empty in all five.
    bool bTree, bPresets;    // loaded before the stop
  } const kCases[] = {
      {"no tree file", "", nullptr, nullptr, false, false},
      {"a tree file that does not parse", "TreeViewDefs = {", nullptr, nullptr, false, false},
      {"no preset file", nullptr, "", nullptr, true, false},
      {"no property file", nullptr, nullptr, "", true, true},
      {"a property file that does not parse", nullptr, nullptr, "PropertyViewDefs", true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    // Clears the files of the previous round; otherwise a file that this case wants missing would
    // still be there.
    fs::remove_all(folder);
    fs::create_directories(system);
    const std::pair<const char*, const char*> kFiles[] = {{"TreeViewDefs_Setup.txt", c.pszTree},
                                                          {"PresetTypes.txt", c.pszPresets},
                                                          {"PropertyViewDefs.txt", c.pszRows}};
    for (const auto& [pszName, pszText] : kFiles) {
      // Null copies the shipped file, a text is written as the file's content, and an empty text
      // matches neither branch, so that the file does not exist.
      if (!pszText)
        fs::copy_file(shipped / pszName, system / pszName);
      else if (*pszText)
        std::ofstream(system / pszName, std::ios::binary) << pszText;
    }
    // Made after the files are in place and ended with each round, so the folder is the data root
    // just while this case loads.
    wemstest::DataRoot root(folder.string());
    DebugCapture debug;
    WE_MSLevelMetaData* pMeta = WE_MSLevelMetaData::GetInstance();
    EXPECT_FALSE(pMeta->LoadMetaData());
    EXPECT_EQ(pMeta->GetRootItemDef() != nullptr, c.bTree);
    EXPECT_EQ(!pMeta->GetPresetTypes().isEmpty(), c.bPresets);
    EXPECT_TRUE(pMeta->GetPropertyDefMap().isEmpty());
    // One line opens the load and each parsed file adds one. Without a property file that makes 3:
    // the opening line, the tree and the presets. A file that is missing or does not parse adds
    // none.
    EXPECT_EQ(DebugCapture::Lines().size(), 1u + (c.bTree ? 1u : 0u) + (c.bPresets ? 1u : 0u));
  }
  fs::remove_all(folder);
}

}  // namespace
