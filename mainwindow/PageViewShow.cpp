/*
 * Writes a page description into live controls: each name is looked up, trial casts find the
 * control's kind, and only the fields that kind shows are written. An unknown name, or a control
 * of another kind, matches no cast and is passed over. Grids follow, emptied and refilled from
 * their rows.
 */
#include "mainwindow/PageViewShow.h"

#include <exception>

#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "platform/qt/FormControls.h"
#include "synthesis/fit/cvPageView.h"

void ShowPageView(TCorvesta& Shell, const TPageView& Page) {
  for (const auto& [name, c] : Page.Controls) {
    QObject* o = Shell.Control(name);
    if (auto* e = dynamic_cast<platform::TEdit*>(o)) {
      e->SetText(c.Text);
    } else if (auto* b = dynamic_cast<platform::TComboBox*>(o)) {
      // An empty list keeps the items the box already has.
      if (!c.Items.empty()) {
        b->ClearItems();
        for (const std::string& s : c.Items) b->AddItem(s);
      }
      // A valid index wins over the text. The count is taken after the refill: with 3 items, index
      // 3 fails and the text is used.
      if (c.ItemIndex >= 0 && c.ItemIndex < b->ItemCount()) b->SetItemIndex(c.ItemIndex);
      else if (!c.Text.empty()) b->SetText(c.Text);
      else if (!c.Items.empty()) b->SetItemIndex(0);  // a new list shows its first item
    } else if (auto* l = dynamic_cast<platform::TLabel*>(o)) {
      l->SetCaption(c.Text);
    } else if (auto* k = dynamic_cast<platform::TCheckBox*>(o)) {
      k->SetChecked(c.Checked);
    } else if (auto* r = dynamic_cast<platform::TRadioButton*>(o)) {
      r->SetChecked(c.Checked);
    } else if (auto* t = dynamic_cast<platform::TTrackBar*>(o)) {
      t->SetValue(c.Position);
    }
  }
  for (const auto& [name, g] : Page.Grids) {
    auto* grid = Shell.ControlAs<TFormCvGrid>(name);
    if (!grid) continue;
    grid->ClearRows();
    // The rows must exist before the loop below asks for their cells.
    if (g.RowCount() > 0) grid->AddRows(g.RowCount());
    for (int32_t r = 0; r < g.RowCount(); ++r)
      for (const auto& [col, text] : g.Rows[static_cast<size_t>(r)]) {
        // A column the grid lacks loses only its own cell; the rest of the row is still filled.
        TGxCustomColumn* c = grid->ColumnByName(col);
        if (!c) continue;
        TCell* cell = grid->CellAt(grid->Columns().IndexOf(c), r);
        try {
          cell->SetAsText(text);
        } catch (const std::exception&) {
          // a number cell takes "2.96+14" (the short exponent form) with its letter
          cell->SetAsText(ExpLetterFix(text));
        }
      }
  }
}
