// The calculator window.
#include "plotting/qt/cvFCalc.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "foundation/cvLit.h"
#include "platform/qt/QtCanvas.h"

TFCalc* FCalc = nullptr;

namespace {

// Kinds: E edit (with a label), B button, "-" a new row.
struct TDef {
  // Any kind other than '-' and 'B' is built as an edit.
  char Kind;
  const char* Name;
  const char* Text;
};

// Cells fill from the left: an edit with empty text takes one column. The first row here thus uses
// columns 0 to 5, and '-' restarts at column 0.
const TDef kInterp[] = {
    {'B', "btFixBaseYandLine", "Set Line"}, {'E', "edBaseLineNum", ""},
    {'B', "btFixBaseXCol", "Set X"},        {'E', "edBaseColXNum", ""},
    {'B', "btFixBase_Y", "Set Y (Goal)"},   {'E', "edBaseColYNum", ""},
    {'-', "", ""},
    {'B', "btFixOperandLineAndCol", "Dst (Str,Col) Set"}, {'E', "edOperandLineNum", ""},
    {'E', "edOperandColNum", ""},           {'B', "btCalcInterpolation", "Interpolate"},
    {'B', "btHist", "Hist"}};

// A labelled edit takes two columns, so the five edits of the first row fill columns 0 to 9.
// Labels may repeat ("<y>", "gr"), but names must not, in this table or across both: they key the
// controls and their actions.
const TDef kRegr[] = {
    {'E', "edN", "n"},         {'E', "edX", "x Col"},     {'E', "edY", "cur Col"},
    {'E', "edMin", "Min"},     {'E', "edMax", "Max"},     {'-', "", ""},
    {'E', "edMid", "<y>"},     {'E', "edDisp", "d"},      {'E', "edDisp2", "d2"},
    {'E', "edSX", "<x>"},      {'E', "edSY", "<y>"},      {'-', "", ""},
    {'E', "edQX", "qx"},       {'E', "edQY", "qy"},       {'E', "edRegr", "rxy"},
    {'E', "edA", "a"},         {'E', "edB", "b"},         {'B', "btGr2", "gr"},
    {'-', "", ""},
    {'E', "edmR", "mR"},       {'E', "edmA", "mA"},       {'E', "edmB", "mB"},
    {'E', "edAY", "ryx a"},    {'E', "edBY", "b"},        {'B', "btGr2Y", "gr"},
    {'-', "", ""},
    {'E', "edRx2y", "rx2y"},   {'E', "edA2", "a2"},       {'E', "edB2", "b2"},
    {'E', "edC2", "c2"},       {'B', "btGr3", "gr"},      {'-', "", ""},
    {'E', "edMid_x_2", "<x_2>"}, {'E', "edMid_y_2", "<y_2>"}, {'E', "edMid_x_y", "<x_y_>"},
    {'E', "edDetA", "det A"},  {'-', "", ""},
    {'E', "edLam1", "L1"},     {'E', "edVecx11", "v11"},  {'B', "btGrVec11", "gr"},
    {'E', "edVecx12", "v12"},  {'B', "btGrVec12", "gr"},  {'-', "", ""},
    {'E', "edLam2", "L2"},     {'E', "edVecx21", "v21"},  {'B', "btGrVec21", "gr"},
    {'E', "edVecx22", "v22"},  {'B', "btGrVec22", "gr"},  {'-', "", ""},
    {'E', "edTestX", "x"},     {'B', "btY_x2", "y(x)"},   {'E', "edTestY", "y"},
    {'-', "", ""},
    {'B', "btRegress", "Do It !"}, {'B', "btStat2ClipBrd", "to ClipBoard"},
    {'B', "btAutoCorr", "Auto Corr"}, {'E', "edAutoCorrN", "N"}};

}  // namespace

// Sets up the window and the link from the model but no controls; those come with Build.
TFCalc::TFCalc(QWidget* Parent) : TToolWidgets(Parent) {
  setWindowTitle("Calculator");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  QFont F = font();
  F.setPixelSize(11);
  setFont(F);
  // Values the model sets by itself arrive here under the control's name. The lambda holds this,
  // and Model is a member, so the callback does not outlive the window.
  Model.OnSet = [this](const std::string& N, const std::string& V) { Show(N, V); };
}

// Turns each table into a group box. Every control is tied to Model by its name alone, so a table
// entry is enough to add one.
void TFCalc::Build() {
  auto* Top = new QVBoxLayout(this);
  Top->setSpacing(2);
  Top->setContentsMargins(3, 3, 3, 3);
  auto Group = [&](const char* Title, const TDef* Defs, size_t N) {
    auto* Box = new QGroupBox(QString::fromLatin1(Title), this);
    auto* Grid = new QGridLayout(Box);
    Grid->setSpacing(2);
    int Row = 0, Col = 0;
    for (size_t i = 0; i < N; ++i) {
      const TDef& D = Defs[i];
      if (D.Kind == '-') {
        ++Row;
        Col = 0;
        continue;
      }
      // A copy, as the lambdas below capture it by value and run long after this loop has ended.
      const std::string Name = D.Name;
      QWidget* W = nullptr;
      if (D.Kind == 'B') {
        auto* B = new QPushButton(QString::fromLatin1(D.Text), Box);
        Actions_.Add(Name, "OnClick", "TButton", [this, Name] { Model.Changed(Name); });
        // A click goes through the action rather than straight to Model.Changed, so a user's click
        // and a run of the action by name take the same path.
        QObject::connect(B, &QPushButton::clicked, this, [this, Name] { Actions_.Run(Name, "OnClick"); });
        W = B;
      } else {
        if (*D.Text) Grid->addWidget(new QLabel(QString::fromLatin1(D.Text), Box), Row, Col++);
        // Starting from the model's value matters because Build can run after values were already
        // set.
        auto* E = new QLineEdit(platform::QtStr(Model.Get(Name)), Box);
        E->setMinimumWidth(40);
        // Run as an action, this reads the text the edit holds at that moment; typing takes the
        // other path below, with the text from the signal.
        Actions_.Add(Name, "OnChange", "TEdit",
                     [this, Name, E] { Model.Input(Name, platform::FromQtStr(E->text())); });
        // textEdited is sent for the user's typing but not for setText, so values shown from code
        // do not come back as input.
        QObject::connect(E, &QLineEdit::textEdited, this, [this, Name](const QString& T) {
          Actions_.Pass(Name, "OnChange", "TEdit",
                        [this, Name, V = platform::FromQtStr(T)] { Model.Input(Name, V); });
        });
        W = E;
      }
      W->setObjectName(QString::fromStdString(Name));
      Ctl_[Name] = W;
      Grid->addWidget(W, Row, Col++);
    }
    Top->addWidget(Box);
  };
  Group("Interpolation", kInterp, std::size(kInterp));
  Group("Regression", kRegr, std::size(kRegr));
}

void TFCalc::ShowOnWidget(const std::string& Name, const std::string& Value) {
  // The cast gives null for a button, so a value under such a name is dropped here.
  auto* E = qobject_cast<QLineEdit*>(Control(Name));
  if (!E) return;
  // Silences the edit's remaining signals, such as textChanged, until the function returns.
  const QSignalBlocker Block(E);
  E->setText(platform::QtStr(Value));
}

void TFCalc::showEvent(QShowEvent*) { Model.FormShow(); }

void TFCalc::changeEvent(QEvent* Event) {
  // This event comes both on gaining and on losing activation; the isActiveWindow test leaves just
  // the gain.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) Model.FormActivate();
  TToolWidgets::changeEvent(Event);
}
