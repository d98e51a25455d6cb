// The grid as a form control: columns from their form lines in the "being read" mode (display
// order by Position), the settings by name with their refusals, and the grid's events bound by
// name through the form dispatcher, in the order the grid fires them.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "grid/qt/cvGxForm.h"
#include "gridqt/support/GridFixture.h"
#include "platform/qt/FormRegistry.h"
#include "support/FocusedInput.h"

namespace {

// Builds the grid that the tests below share: five columns, loaded, sized and on screen. The tests
// address columns by creation order, so GxLam is 0, GxName 1, GxOp 2, GxOn 3 and GxUnit 4; a
// column inserted between them shifts the indexes they use.
std::unique_ptr<TFormCvGrid> MakeGrid() {
  testsupport::QtTestApp();
  auto g = std::make_unique<TFormCvGrid>();
  g->setObjectName("ngData");
  g->SetBorderStyle(bsNone);
  g->SetFormOptions("goGrid goHeader");
  g->SetFormAppearance("ao3DGridLines aoHideSelection aoHighlightSlideCells");
  g->SetRowSize(14);
  // The number settings, such as precision, go with the kind "number"; the same key on a column
  // without that kind throws, as the refusals below check.
  g->AddColumn({{"name", "GxLam"}, {"kind", "number"}, {"caption", "Lam"}, {"width", "60"},
                {"position", "2"}, {"editoptions", ""}, {"precision", "0"},
                {"spinbuttons", "0"}, {"options", "coCanClick coCanSort coEditing"}});
  g->AddColumn({{"name", "GxName"}, {"caption", "Name"}, {"hint", "the name"}, {"width", "70"},
                {"position", "0"}, {"alignment", "taRightJustify"}});
  g->AddColumn({{"name", "GxOp"}, {"kind", "list"}, {"items", "|=|<>"}, {"position", "1"},
                {"options", "coEditing"}, {"defaultvalue", "2"}});
  g->AddColumn({{"name", "GxOn"}, {"kind", "checkbox"}, {"position", "3"},
                {"sorttype", "stBoolean"}, {"options", "coEditing"}, {"alignment", "taCenter"}});
  // The one column with no position of its own; it is hidden as well, so the display order checks
  // leave it out.
  g->AddColumn({{"name", "GxUnit"}, {"kind", "combobox"}, {"items", "A|mA"},
                {"style", "cbsDropDownList"}, {"visible", "0"}, {"tag", "5"}});
  // Comes after the last AddColumn: GxLam asks for position 2 while it is still the only column,
  // so the display order can be settled only once the others exist.
  g->Loaded();
  g->resize(400, 200);
  g->show();
  (void)QTest::qWaitForWindowExposed(g.get());
  return g;
}

TEST(GridForm, ColumnsAndSettingsFromTheFormLines) {
  auto g = MakeGrid();
  TGxColumns& cols = g->Columns();
  ASSERT_EQ(cols.ColumnCount(), 5);
  EXPECT_EQ(g->Options(), Go(goGrid) | Go(goHeader));
  EXPECT_TRUE(g->HasAppearance(ao3DGridLines));
  EXPECT_EQ(g->RowSize(), 14);
  EXPECT_EQ(g->property("formClass").toString(), "TCvGrid");
  // creation order is the column index; Position the display order
  EXPECT_EQ(cols.Column(0)->Name, "GxLam");
  // Positions 2, 0 and 1 were given to GxLam, GxName and GxOp, so from the left they read GxName,
  // GxOp, GxLam.
  EXPECT_EQ(cols.ColumnAtPosition(0)->Name, "GxName");
  EXPECT_EQ(cols.ColumnAtPosition(1)->Name, "GxOp");
  EXPECT_EQ(cols.ColumnAtPosition(2)->Name, "GxLam");
  // The same order in pixels: index 1 stands at position 0, left of index 0 at position 2.
  EXPECT_LT(g->ColumnScreenLeft(cols.Column(1)), g->ColumnScreenLeft(cols.Column(0)));
  auto* lam = dynamic_cast<TGxNumberColumn*>(cols.Column(0));
  ASSERT_NE(lam, nullptr);
  // An empty editoptions text gives an empty set.
  EXPECT_EQ(lam->EditOptions, 0u);
  EXPECT_FALSE(lam->SpinButtons);
  EXPECT_EQ(lam->Width(), 60);
  EXPECT_EQ(cols.Column(1)->Header().Hint, u"the name");
  EXPECT_EQ(cols.Column(1)->Alignment(), taRightJustify);
  auto* op = dynamic_cast<TGxListColumn*>(cols.Column(2));
  ASSERT_NE(op, nullptr);
  // The items split at each bar, and the leading bar of "|=|<>" yields an empty first item that is
  // kept.
  EXPECT_EQ(op->Items(), (std::vector<WideString>{u"", u"=", u"<>"}));
  EXPECT_EQ(cols.Column(3)->SortType(), stBoolean);
  auto* unit = dynamic_cast<TGxComboBoxColumn*>(cols.Column(4));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Style, cbsDropDownList);
  EXPECT_FALSE(unit->Visible());
  EXPECT_EQ(unit->Tag, 5);
  // the cell keys find the columns by their names
  g->AddRows(1);
  // The key matches without regard to case: "gxop" reaches GxOp, index 2.
  g->CellByKey("gxop", "First")->SetAsInteger(1);
  EXPECT_EQ(g->CellText(2, 0), "1");
  // refusals
  EXPECT_THROW(g->AddColumn({{"name", "GxName"}}), std::logic_error);
  EXPECT_THROW(g->AddColumn({{"kind", "tree"}}), std::logic_error);
  EXPECT_THROW(g->AddColumn({{"options", "coNothing"}}), std::logic_error);
  EXPECT_THROW(g->AddColumn({{"precision", "2"}}), std::logic_error);  // not a number column
  // One unknown name is enough to refuse the text, even beside the valid goGrid.
  EXPECT_THROW(g->SetFormOptions("goGrid goNoSuch"), std::logic_error);
}

TEST(GridForm, EventsBoundByName) {
  auto g = MakeGrid();
  g->AddRows(3);
  platform::TFormRegistry reg;
  reg.Add("ngData", g.get(), "TCvGrid");
  platform::THandlerRegistry handlers;
  std::vector<std::string> log;
  // N is captured by value because the handler runs long after this call has returned; the log is
  // shared by reference.
  auto h = [&](const char* N) {
    handlers.Add(N, [&, N](const platform::TFormEventArgs& A) {
      log.push_back(std::string(N) + " " + std::to_string(A.Col) + "," + std::to_string(A.Row) +
                    (A.Value.empty() ? "" : " " + A.Value));
    });
  };
  for (const char* n : {"ngDataSelectCell", "ngDataCellClick", "ngDataClick", "ngDataMouseDown",
                        "ngDataAfterEdit", "ngDataHeaderClick", "ngDataKeyDown"})
    h(n);
  platform::TFormDispatcher d(reg, handlers);
  const std::vector<platform::TFormEvent> ev = {
      {"ngData", "OnSelectCell", "ngDataSelectCell"}, {"ngData", "OnCellClick", "ngDataCellClick"},
      {"ngData", "OnClick", "ngDataClick"},           {"ngData", "OnMouseDown", "ngDataMouseDown"},
      {"ngData", "OnAfterEdit", "ngDataAfterEdit"},   {"ngData", "OnHeaderClick", "ngDataHeaderClick"},
      {"ngData", "OnKeyDown", "ngDataKeyDown"},       {"ngData", "OnVerticalScroll", "ngDataScroll"},
      {"ngData", "OnDrawCellBackground", "ngDataDraw"}, {"ngData", "OnExit", "ngDataExit"}};
  // ngDataScroll, ngDataDraw and ngDataExit have no handler added, yet Bind reports nothing: an
  // event line may name a handler that does not exist.
  EXPECT_TRUE(d.Bind(ev).empty());
  // a click on the check box of row 1: press, select, release, cell click, the play's edit
  const TGxRect r = g->GetCellRect(3, 1);
  focused::Click(g->viewport(), Qt::LeftButton, {},
                    QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  // The order is part of the check. Events that carry no cell log -1,-1, and the edit comes last
  // with the new value, "True".
  EXPECT_EQ(log, (std::vector<std::string>{"ngDataMouseDown -1,-1", "ngDataSelectCell 3,1",
                                           "ngDataClick -1,-1", "ngDataCellClick 3,1",
                                           "ngDataAfterEdit 3,1 True"}));
  log.clear();
  focused::Key(g.get(), Qt::Key_Down);
  // The key event comes before the move it causes, from row 1 to row 2.
  EXPECT_EQ(log, (std::vector<std::string>{"ngDataKeyDown -1,-1", "ngDataSelectCell 3,2"}));
  // a handler's error goes to the dispatcher's guard; the grid goes on
  int guarded = 0;
  // Set after Bind and still in force, so the guard is looked up when an event fires. It has to
  // call Run itself, or the handler would not run.
  d.Guard = [&](QObject*, const std::function<void()>& Run) {
    try {
      Run();
    } catch (const std::exception&) {
      ++guarded;
    }
  };
  // Added under a name that is already bound; the next selection runs this one without a new Bind.
  handlers.Add("ngDataSelectCell", [](const platform::TFormEventArgs&) {
    throw std::runtime_error("boom");
  });
  g->SelectCell(0, 0, 0);
  EXPECT_EQ(guarded, 1);
  // The selection moved from row 2 to row 0 although its handler threw.
  EXPECT_EQ(g->SelectedRow(), 0);
}

// A window's grids outlive its dispatcher while the window closes (a grid losing the focus then):
// their events end with the dispatcher and call nothing.
TEST(FormGrid, EventsAfterTheDispatcherIsGoneCallNothing) {
  auto g = MakeGrid();
  g->AddRows(3);
  platform::TFormRegistry reg;
  reg.Add("ngData", g.get(), "TCvGrid");
  platform::THandlerRegistry handlers;
  int called = 0;
  for (const char* n : {"ngDataSelectCell", "ngDataExit", "ngDataKeyDown"})
    handlers.Add(n, [&](const platform::TFormEventArgs&) { ++called; });
  // Held by pointer so that it can be destroyed while the grid, the registry and the handlers live
  // on.
  auto d = std::make_unique<platform::TFormDispatcher>(reg, handlers);
  EXPECT_TRUE(d->Bind({{"ngData", "OnSelectCell", "ngDataSelectCell"},
                       {"ngData", "OnExit", "ngDataExit"},
                       {"ngData", "OnKeyDown", "ngDataKeyDown"}})
                  .empty());
  g->SelectCell(0, 1, 0);
  // Shows that the binding works first; otherwise an unchanged count at the end would prove
  // nothing.
  EXPECT_EQ(called, 1);
  d.reset();
  // A row other than the selected one, so that the selection really changes.
  g->SelectCell(0, 2, 0);
  // The grid's hook is still set after the dispatcher has gone, so the direct calls below reach
  // what it left behind.
  ASSERT_TRUE(g->OnExit);
  g->OnExit(g.get());
  int key = Qt::Key_Down;
  g->OnKeyDown(g.get(), key, 0);
  // Still 1 from the first selection: the later selection, exit and key added nothing.
  EXPECT_EQ(called, 1);
}

}  // namespace
