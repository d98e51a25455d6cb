// The Unno tab's group buttons pressed as a user presses them, the group's job waited for.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "mainwindow/Corvesta.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/qt/FormControls.h"
#include "support/FocusedInput.h"
#include "synthesis/profiles/cvUnnoTable.h"

namespace mwtest {

// The groups' button captions, in the order of TUnnoSwitch.
inline constexpr const char* kUnnoGroups[US_Count] = {"K", "T",  "TT", "W", "M",  "D", "WH",
                                                      "R", "L", "DD", "b", "b9", "B"};

class UnnoPressTest : public ProgramTest {
 protected:
  TTabUnno& Tab() { return Corvesta->UnnoTab(); }
  static void Click(QWidget* W) {
    focused::Click(W, Qt::LeftButton, {}, QPoint(5, W->height() / 2));
    QApplication::processEvents();
  }
  platform::TSpeedButton* Button(int S) {
    return Corvesta->Registry.As<platform::TSpeedButton>(
        UnnoButton(static_cast<TUnnoSwitch>(S)).Control);
  }
  void Press(int S) {
    Click(Button(S));
    Tab().Jobs.Wait();
    QApplication::processEvents();
  }
  void SetDown(int S, bool Down) {
    if (Button(S)->Down() != Down) Press(S);
    ASSERT_EQ(Button(S)->Down(), Down) << kUnnoGroups[S] << AllBoxes(*boxes);
  }
  // The Project tab's quest list: Quest chosen (saved first when the list lacks it).
  void ChooseQuest(const std::string& Quest) {
    Corvesta->ShowPage("TabProj");
    TTabProj& P = Corvesta->ProjTab();
    auto find = [&] {
      int i = 0;
      while (i < P.cbQuestName->ItemCount() && P.cbQuestName->Item(i) != Quest) ++i;
      return i;
    };
    int i = find();
    if (i == P.cbQuestName->ItemCount()) {
      P.cbQuestName->SetText(Quest);
      P.MemoQuestDesc->SetLines({"results of " + Quest});
      Click(P.btQuestSave);
      i = find();
    }
    ASSERT_LT(i, P.cbQuestName->ItemCount()) << Quest;
    P.cbQuestName->SetItemIndex(i);
    emit P.cbQuestName->activated(i);
    QApplication::processEvents();
  }
};

}  // namespace mwtest
