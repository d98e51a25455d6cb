// The texts of the editor's table tools and of the Start tab's line-database group, as the
// program shows them: every caption, hint, default text and list of the table below against the
// built window's widgets; the controls of the group "Загрузка линий из списков Куруча" inside it
// and the tab's other line-data buttons outside it. The table tools' buttons show a picture and
// no text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "mainwindow/Corvesta.h"
#include "mainwindow/support/ProgramEnv.h"

namespace {

using mwtest::ProgramTest;

// Selects what a row of kTexts checks. Icon reads the same text as Caption in Got, and the test
// then asks for a picture as well.
enum class TWhat { Caption, Hint, Text, Items, Icon };

// One expected text of one control. A control takes a row for each of its texts, so a name may
// stand in several rows, as cbLevelLoad does with Items and Text.
struct TText {
  const char* Name;
  TWhat What;
  // Compared as UTF-8 and with the whole text, blanks included: the hint wanted for btLoadAbund
  // ends in one.
  const char* Want;  // Items: the items joined by "|"; Icon: "" (a picture, no text)
};

// What the user reads on each control.
const TText kTexts[] = {
    // the editor's table tools
    {"cbEdColumnAct", TWhat::Text, "Trimmed copy"},
    {"cbEdColumnAct", TWhat::Items,
     "copy Column|Trimmed copy|Cut|Paste|Xcel Export|xcel Import|left move|right move|"
     "Left swap|Right swap"},
    {"btedActColumn", TWhat::Hint, "выполнить указанное действие"},
    {"btExcelExport", TWhat::Hint, "Запомнить таблицу в формате Excel"},
    {"btExcelImport", TWhat::Hint, "Вставить таблицу, заполненную в Excel"},
    {"btEdSlice", TWhat::Hint, "развернуть кусочек колонки в строку"},
    {"btedActColumn", TWhat::Icon, ""},
    {"btExcelExport", TWhat::Icon, ""},
    {"btExcelImport", TWhat::Icon, ""},
    {"btEdSlice", TWhat::Icon, ""},
    {"edCol2", TWhat::Text, "0"},
    // the Start tab's line-database group
    {"gbLoadKuruczLines", TWhat::Caption, "Загрузка линий из списков Куруча"},
    {"edLamb1", TWhat::Text, "0"},
    {"edLamb2", TWhat::Text, "0"},
    {"edLamb1", TWhat::Hint, "Длина волны ОТ"},
    {"edLamb2", TWhat::Hint, "Длина волны ДО"},
    {"lbLamb1", TWhat::Caption, "LAMB от"},
    {"lbLamb2", TWhat::Caption, "LAMB до"},
    {"edWminHM", TWhat::Text, "0.0001"},
    {"edWminCV", TWhat::Text, "0.0001"},
    {"lbWminHM", TWhat::Caption, "d min HM (%)"},
    {"lbWminCV", TWhat::Caption, "d min CV (%)"},
    {"rbDelLines", TWhat::Caption, "Удалять"},
    {"rbRepLines", TWhat::Caption, "Просматривать"},
    {"edKuruczPath", TWhat::Hint, "Путь к спискам линий Kurucz"},
    {"cbKuruczFile", TWhat::Text, "Kurucz Lines File"},
    {"cbLevelLoad", TWhat::Items, "отчет|орбитали|уровни"},
    {"cbLevelLoad", TWhat::Text, "уровни"},
    {"cbLevelRep", TWhat::Items, "нет|успех|ош.орбит|ош.уровн|строки|орбитали|уровни"},
    {"cbLevelRep", TWhat::Text, "ош.уровн"},
    {"btAtLevels", TWhat::Caption, "->GO!"},
    {"btStartEdit", TWhat::Caption, "Edit"},
    {"btNISTLevels", TWhat::Caption, "NIST"},
    {"btAtLevels", TWhat::Hint, "Заполнить таблицы Orbits и Levels"},
    {"btTest_Start", TWhat::Caption, "Проверить HyperFine Lines"},
    {"btTest_Start", TWhat::Hint, "удаляем линии сверхтонкой структуры из таблицы Lines"},
    {"btTest2_Start", TWhat::Caption, "Проверить линии эт-тов > 68"},
    {"btTest3_Start", TWhat::Caption, "Удаляем слабые HM и CV линии"},
    {"btRepDubleLines", TWhat::Caption, "Проверить дубли Lam,Elow,gf"},
    {"btRepDubleLines", TWhat::Hint, "удаляем линии, которые попали в таблицу Lines дважды"},
    {"btClearKurLines", TWhat::Caption, "Clear KurLines"},
    {"btCalcD0KurLines", TWhat::Caption, "Рассчитаем d0 для линий диапазона"},
    // the tab's line-data buttons
    {"btLdMend", TWhat::Caption, "Load TbMend"},
    {"btLdMend", TWhat::Hint, "Load table Atoms"},
    {"btLoadRefers", TWhat::Caption, "Load Refers"},
    {"btLoadRefers", TWhat::Hint, "Load Authors,Mags,Sources"},
    {"btLoadMulti", TWhat::Caption, "Загрузить номера мультиплетов"},
    {"btLoadMulti", TWhat::Hint, "Load Multi FE (1,2) TI V NA SI "},
    {"btLoadTabs", TWhat::Caption, "Load Service Table"},
    {"btLoadAbund", TWhat::Caption, "Load Abund0"},
    {"btLoadAbund", TWhat::Hint, "Load Abunds to Atoms table "},
    {"btLinesZeeStruct", TWhat::Caption, "Calc Lines ZeeStructure"},
    {"btLoadLineVALDShort", TWhat::Caption, "Load VALD Line Short"},
    {"btLoadLineVALDShort", TWhat::Hint, "Загрузить список линий из короткого ответа VALD"},
    {"btLoadKurLines", TWhat::Caption, "Load KurLines"},
    {"btLoadKurLines", TWhat::Hint, "Загрузить таблицу KurLines для заданных длин волн"},
    {"Button8", TWhat::Caption, "Test KurKey"},
    {"btLoadLineObsVorn", TWhat::Caption, "Load LineObservVorn"},
    {"btLoadLineObsVorn", TWhat::Hint, "Загрузить солн.силы осцилляторов"},
    {"btLoadKurucz_g46N", TWhat::Caption, "Load Kurucz g4,g6,gNat"},
    {"btRepMEND", TWhat::Caption, "Отчет \"MEND\""},
};

// The group's controls, and the tab's line-data buttons that stand outside it.
const char* const kInGroup[] = {
    "edLamb1",       "edLamb2",         "lbLamb1",         "lbLamb2",         "edWminHM",
    "edWminCV",      "rbDelLines",      "rbRepLines",      "edKuruczPath",    "cbKuruczFile",
    "cbLevelLoad",   "cbLevelRep",      "btAtLevels",      "btStartEdit",     "btNISTLevels",
    "btTest_Start",  "btTest2_Start",   "btTest3_Start",   "btRepDubleLines", "btClearKurLines",
    "btCalcD0KurLines"};
// The loop over these names asks the opposite of the loop over kInGroup, so a button moved into or
// out of the group has to change lists too.
const char* const kOutside[] = {"btLdMend",          "btLoadRefers",     "btLoadMulti",
                                "btLoadTabs",        "btLoadAbund",      "btLoadLineObsVorn",
                                "btLinesZeeStruct",  "btLoadLineVALDShort", "btLoadKurLines",
                                "Button8",           "btLoadKurucz_g46N", "btRepMEND"};

// Reads the asked kind of text from the widget. When the widget's class has no such text, a marker
// in angle brackets comes back; it equals no Want in the table, so a control of the wrong class
// shows up as a readable mismatch.
std::string Got(QWidget* W, TWhat What) {
  switch (What) {
    case TWhat::Hint: return W->toolTip().toStdString();
    case TWhat::Caption:
    case TWhat::Icon:
      // The casts are tried in turn because these classes share no call for their text. Radio
      // buttons pass this first one, being QAbstractButtons; a group box does not and gives its
      // title.
      if (auto* B = qobject_cast<QAbstractButton*>(W)) return B->text().toStdString();
      if (auto* G = qobject_cast<QGroupBox*>(W)) return G->title().toStdString();
      if (auto* L = qobject_cast<QLabel*>(W)) return L->text().toStdString();
      return "<no caption>";
    case TWhat::Text:
      if (auto* E = qobject_cast<QLineEdit*>(W)) return E->text().toStdString();
      // currentText serves both sorts of combo box: it is the edit line's content, or the chosen
      // item of a plain list.
      if (auto* C = qobject_cast<QComboBox*>(W)) return C->currentText().toStdString();
      return "<no text>";
    case TWhat::Items: {
      auto* C = qobject_cast<QComboBox*>(W);
      if (!C) return "<no list>";
      std::string s;
      // The bar goes before each item but the first, so отчет, орбитали and уровни give
      // "отчет|орбитали|уровни". Order and number of items are thus compared too, and an empty
      // list gives "".
      for (int i = 0; i < C->count(); ++i) s += (i ? "|" : "") + C->itemText(i).toStdString();
      return s;
    }
  }
  // Each value of TWhat returns inside the switch; this line gives the path after it a value.
  return {};
}

TEST_F(ProgramTest, TheTableToolsAndTheLineDatabaseGroupCarryTheirTexts) {
  // findChild sees the widgets that exist when it is called, and the texts to compare are those
  // that stand once startup has ended, so nothing is read before that.
  mwtest::WaitStartupEnd();
  for (const TText& t : kTexts) {
    QWidget* w = Corvesta->findChild<QWidget*>(t.Name);
    // ASSERT ends the test here, since w is used next. The text check after it is an EXPECT, so
    // one run can list several wrong texts.
    ASSERT_TRUE(w) << t.Name;
    EXPECT_EQ(Got(w, t.What), t.Want) << t.Name;
    // The comparison above has asked for an empty text. The cast to a button is needed to reach
    // icon(), and a null icon would mean a button with neither text nor picture.
    if (t.What == TWhat::Icon) {
      auto* b = qobject_cast<QAbstractButton*>(w);
      ASSERT_TRUE(b) << t.Name;
      EXPECT_FALSE(b->icon().isNull()) << t.Name;
    }
  }
  auto* group = Corvesta->findChild<QGroupBox*>("gbLoadKuruczLines");
  ASSERT_TRUE(group);
  for (const char* n : kInGroup) {
    QWidget* w = Corvesta->findChild<QWidget*>(n);
    ASSERT_TRUE(w) << n;
    // Inside is meant in the widget tree, through parents at any depth, not by position on the
    // screen. A control drawn over the group but parented to the sheet would fail.
    EXPECT_TRUE(group->isAncestorOf(w)) << n << " outside the group";
  }
  for (const char* n : kOutside) {
    QWidget* w = Corvesta->findChild<QWidget*>(n);
    ASSERT_TRUE(w) << n;
    EXPECT_FALSE(group->isAncestorOf(w)) << n << " inside the group";
  }
  // the two radio buttons still choose one of two
  auto* del = Corvesta->findChild<QAbstractButton*>("rbDelLines");
  auto* rep = Corvesta->findChild<QAbstractButton*>("rbRepLines");
  ASSERT_TRUE(del && rep);
  // rbRepLines has to be the checked one at the start, or the click below would not show a change
  // from one to the other.
  EXPECT_TRUE(rep->isChecked());
  // Nothing here unchecks rep, so the last check holds only when the two buttons exclude each
  // other.
  del->click();
  EXPECT_TRUE(del->isChecked());
  EXPECT_FALSE(rep->isChecked());
}

}  // namespace
