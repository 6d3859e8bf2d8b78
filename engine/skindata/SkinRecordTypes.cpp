/*
 * Maps a type word from a SKINOBJECTS or SKINCONTROLS entry to a newly built record of the
 * matching class. Each table row pairs a word with a function pointer produced by the Make
 * template, so the tables are constant data and adding a type is one row. Create walks a table in
 * order and compares the word exactly, so case and spacing must match the row. The object and
 * control tables are separate, so one word such as "label" can name a different class in each.
 */
#include "engine/skindata/SkinRecordTypes.h"

#include <array>

#include "engine/skindata/SkinControlRecords.h"
#include "engine/skindata/SkinObjectRecords.h"

namespace velvora::engine {

namespace {
// A plain function pointer rather than std::function, which is what lets the tables below be
// constexpr arrays.
template <typename Base>
using Maker = std::unique_ptr<Base> (*)(const std::string&);

// One instantiation per row. T must derive from Base and be constructible from the id name, or the
// row fails to compile. The unique_ptr<T> converts to unique_ptr<Base> on return.
template <typename Base, typename T>
std::unique_ptr<Base> Make(const std::string& idName) {
  return std::make_unique<T>(idName);
}

template <typename Base>
struct RecordType {
  const char* word;
  Maker<Base> make;
};

// Create returns on the first matching row, so a word repeated in this table would never reach its
// second row.
constexpr RecordType<TspDataSkinObject> kObjectTypes[] = {
    {"button", Make<TspDataSkinObject, TspDataSkinButton>},
    {"stdbutton", Make<TspDataSkinObject, TspDataSkinStdButton>},
    {"mainmenubarbutton", Make<TspDataSkinObject, TspDataSkinMainMenuBarButton>},
    {"captionmenubutton", Make<TspDataSkinObject, TspDataSkinCaptionMenuButton>},
    {"captiontab", Make<TspDataSkinObject, TspDataSkinCaptionTab>},
    {"caption", Make<TspDataSkinObject, TspDataSkinCaption>},
    {"menuitem", Make<TspDataSkinObject, TspDataSkinMenuItem>},
    {"mainmenuitem", Make<TspDataSkinObject, TspDataSkinMainMenuItem>},
    {"mainmenubaritem", Make<TspDataSkinObject, TspDataSkinMainMenuBarItem>},
    {"trackbar", Make<TspDataSkinObject, TspDataSkinTrackBar>},
    {"gauge", Make<TspDataSkinObject, TspDataSkinGauge>},
    {"framegauge", Make<TspDataSkinObject, TspDataSkinFrameGaugeObject>},
    {"frameregulator", Make<TspDataSkinObject, TspDataSkinFrameRegulatorObject>},
    {"label", Make<TspDataSkinObject, TspDataSkinLabel>},
    {"bitlabel", Make<TspDataSkinObject, TspDataSkinBitLabel>},
    {"animate", Make<TspDataSkinObject, TspDataSkinAnimate>},
    {"switch", Make<TspDataSkinObject, TspDataSkinSwitch>},
    {"userobject", Make<TspDataSkinObject, TspDataUserObject>},
};

// The words button, trackbar, gauge, framegauge, frameregulator, label, bitlabel, animate and
// switch also appear in the object table, but here they build control classes; for example,
// "switch" gives TspDataSkinSwitchControl.
constexpr RecordType<TspDataSkinControl> kControlTypes[] = {
    {"slider", Make<TspDataSkinControl, TspDataSkinSlider>},
    {"bevel", Make<TspDataSkinControl, TspDataSkinBevel>},
    {"panel", Make<TspDataSkinControl, TspDataSkinPanelControl>},
    {"expanel", Make<TspDataSkinControl, TspDataSkinExPanelControl>},
    {"menubutton", Make<TspDataSkinControl, TspDataSkinMenuButtonControl>},
    {"button", Make<TspDataSkinControl, TspDataSkinButtonControl>},
    {"checkradio", Make<TspDataSkinControl, TspDataSkinCheckRadioControl>},
    {"gauge", Make<TspDataSkinControl, TspDataSkinGaugeControl>},
    {"splitter", Make<TspDataSkinControl, TspDataSkinSplitterControl>},
    {"trackbar", Make<TspDataSkinControl, TspDataSkinTrackBarControl>},
    {"label", Make<TspDataSkinControl, TspDataSkinLabelControl>},
    {"stdlabel", Make<TspDataSkinControl, TspDataSkinStdLabelControl>},
    {"bitlabel", Make<TspDataSkinControl, TspDataSkinBitLabelControl>},
    {"frameregulator", Make<TspDataSkinControl, TspDataSkinFrameRegulator>},
    {"framegauge", Make<TspDataSkinControl, TspDataSkinFrameGauge>},
    {"animate", Make<TspDataSkinControl, TspDataSkinAnimateControl>},
    {"updown", Make<TspDataSkinControl, TspDataSkinUpDownControl>},
    {"switch", Make<TspDataSkinControl, TspDataSkinSwitchControl>},
    {"grid", Make<TspDataSkinControl, TspDataSkinGridControl>},
    {"tab", Make<TspDataSkinControl, TspDataSkinTabControl>},
    {"mainmenubar", Make<TspDataSkinControl, TspDataSkinMainMenuBar>},
    {"controlbar", Make<TspDataSkinControl, TspDataSkinControlBar>},
    {"memo", Make<TspDataSkinControl, TspDataSkinMemoControl>},
    {"edit", Make<TspDataSkinControl, TspDataSkinEditControl>},
    {"checklistbox", Make<TspDataSkinControl, TspDataSkinCheckListBox>},
    {"listbox", Make<TspDataSkinControl, TspDataSkinListBox>},
    {"combobox", Make<TspDataSkinControl, TspDataSkinComboBox>},
    {"scrollbar", Make<TspDataSkinControl, TspDataSkinScrollBarControl>},
    {"spinedit", Make<TspDataSkinControl, TspDataSkinSpinEditControl>},
    {"scrollbox", Make<TspDataSkinControl, TspDataSkinScrollBoxControl>},
    {"treeview", Make<TspDataSkinControl, TspDataSkinTreeView>},
    {"listview", Make<TspDataSkinControl, TspDataSkinListView>},
    {"richedit", Make<TspDataSkinControl, TspDataSkinRichEdit>},
};

// Taking the array by reference keeps N in the type, so the range-for sees exactly the rows of the
// table passed in.
template <typename Base, size_t N>
std::unique_ptr<Base> Create(const RecordType<Base> (&types)[N], std::string_view word,
                             const std::string& idName) {
  // Linear scan. An empty or unknown word, or one that differs only in case such as "Button",
  // matches no row.
  for (const auto& t : types)
    if (word == t.word) return t.make(idName);
  // No record is built for a word outside the table; the caller gets null.
  return nullptr;
}
}  // namespace

std::unique_ptr<TspDataSkinObject> CreateSkinObjectRecord(std::string_view typeWord,
                                                          const std::string& idName) {
  // Example: ("caption", "CAPTION1") returns a TspDataSkinCaption whose IDName is "CAPTION1".
  return Create(kObjectTypes, typeWord, idName);
}

std::unique_ptr<TspDataSkinControl> CreateSkinControlRecord(std::string_view typeWord,
                                                            const std::string& idName) {
  // Same lookup over the control table, so "gauge" here yields a TspDataSkinGaugeControl, not the
  // object table's TspDataSkinGauge.
  return Create(kControlTypes, typeWord, idName);
}

}  // namespace velvora::engine
