// A control whose change acts on an object its tab shows: a change kept while a job runs acts at
// its end only while the same object is shown, else it is refused with both objects named; a
// control without an owner keeps the value the user gave, whatever is shown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/cvLit.h"
#include "grid/qt/cvGxForm.h"
#include "gridqt/support/GridFixture.h"
#include "platform/qt/FormRegistry.h"

namespace {

TEST(KeptOwner, AKeptChangeActsOnlyOnTheObjectShownWhenTheUserMadeIt) {
  testsupport::QtTestApp();
  QLineEdit edit;
  QComboBox list;
  list.addItems({"1", "2", "3"});
  QComboBox typed;
  typed.setEditable(true);
  QSpinBox spin;
  spin.setRange(0, 100);
  QCheckBox box;
  TFormCvGrid grid;
  grid.AddColumn({{"name", "GxK"}, {"caption", "Key"}});
  grid.AddColumn({{"name", "GxV"}, {"caption", "Value"}, {"options", "coEditing"}});
  grid.Loaded();
  grid.AddRows(1);
  grid.CellAt(0, 0)->SetAsText("#H");

  std::string shown = "вариатор pair 1"_cp;
  bool owned = true;
  platform::SetPlaceOwners([&](QObject*) -> platform::TPlaceOwner {
    if (!owned) return {};
    return [&] { return shown; };
  });
  struct TReset {
    ~TReset() { platform::SetPlaceOwners(nullptr); }
  } reset;

  // each control: the user's change, and what the program writes into it at the job's end
  struct TCase {
    const char* Name;
    QObject* Control;
    std::function<void()> UserChange, ProgramWrites;
    std::function<std::string()> Shows;
    std::string Given;
    int Row = -1, Col = -1;  // a cell edit's
  };
  const std::vector<TCase> cases = {
      {"edit", &edit, [&] { edit.setText("402"); }, [&] { edit.setText("1"); },
       [&] { return edit.text().toStdString(); }, "402"},
      {"list", &list, [&] { list.setCurrentIndex(2); }, [&] { list.setCurrentIndex(0); },
       [&] { return list.currentText().toStdString(); }, "3"},
      {"typed list", &typed, [&] { typed.setEditText("7"); }, [&] { typed.setEditText("0"); },
       [&] { return typed.currentText().toStdString(); }, "7"},
      {"spin box", &spin, [&] { spin.setValue(2); }, [&] { spin.setValue(6); },
       [&] { return std::to_string(spin.value()); }, "2"},
      {"check box", &box, [&] { box.setChecked(true); }, [&] { box.setChecked(false); },
       [&] { return std::string(box.isChecked() ? "on" : "off"); }, "on"},
      {"grid", &grid, [&] { grid.CellAt(1, 0)->SetAsText("777"); },
       [&] { grid.CellAt(1, 0)->SetAsText("5"); },
       [&] { return grid.CellAt(1, 0)->GetAsText(); }, "777", 0, 1},
  };
  for (const TCase& c : cases)
    for (const bool same : {true, false})
      for (const bool hasOwner : {true, false}) {
        SCOPED_TRACE(std::string(c.Name) + (same ? ", same object" : ", another object") +
                     (hasOwner ? "" : ", no owner"));
        owned = hasOwner;
        shown = "вариатор pair 1"_cp;
        c.ProgramWrites();
        c.UserChange();
        platform::TFormEventArgs a;
        a.Event = c.Row >= 0 ? "OnAfterEdit" : "OnChange";
        a.Row = c.Row;
        a.Col = c.Col;
        a.Value = c.Given;
        const platform::TPlaceCheck check = platform::KeepPlace(c.Control, a);
        // the job's end: another object shown, the control refilled
        if (!same) shown = "вариатор demo 2"_cp;
        c.ProgramWrites();
        std::string why;
        platform::TFormEventArgs at = a;
        const bool acts = !check || check(at, why);
        if (same || !hasOwner) {
          EXPECT_TRUE(acts) << why;
          EXPECT_EQ(c.Shows(), c.Given);
        } else {
          EXPECT_FALSE(acts);
          EXPECT_EQ(why, "показан теперь вариатор demo 2, а не вариатор pair 1"_cp);
          EXPECT_NE(c.Shows(), c.Given) << "the value went onto the other object";
        }
      }
}

}  // namespace
