// The picture tool window.
#include "plotting/qt/cvFPicTool.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <algorithm>
#include <utility>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "platform/qt/QtCanvas.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"

namespace {

// Kinds: E edit, R read-only edit, L label, B button, T toggle, C check box, X combo, Y editable
// combo, S spin edit (0..99 or 1..99), U horizontal up-down (its arrows "name-" and "name+"),
// "-" a new row.
struct TCtlDef {
  // Build switches on this letter. '-' is handled before the switch, and a letter without a case
  // there makes no widget and is skipped.
  char Kind;
  // Becomes the widget's object name, its key in Ctl_ and the name under which its changes reach
  // the model, so a name must occur once in the table.
  const char* Name;
  // The text shown at first. For X it must be one of Items, since a fixed combo selects by
  // matching text; for S it must start with a number, since Build parses it with std::stoi.
  std::string Text;
  // The tool tip; an empty hint sets none.
  std::string Hint;
  // Read for the combos X and Y alone. The one Y combo, edLineStyle, starts with an empty list,
  // which LoadStyleItems fills later.
  std::vector<std::string> Items;
};

// Returns the table of controls in layout order: Build places the entries from left to right and
// from top to bottom, so moving an entry here moves its control in the window.
std::vector<TCtlDef> Defs() {
  // Serves both as the start text and as the first item of the two digit-position combos, so the
  // start text is sure to match an entry.
  const std::string F = "ф0"_cp;
  return {
      {'R', "edKPic", "111", "Номер текущего (активного) графика"_cp, {}},
      {'L', "lbNPic", "1", "Общее число графиков"_cp, {}},
      {'B', "btKGraDec", "<", "Перейти (циклически) к предыдущему графику"_cp, {}},
      {'B', "btKGraInc", ">", "Перейти (циклически) к следующему графику"_cp, {}},
      {'T', "btOneGraph", "1", "При переходе к следующему графику скрывать предыдущий"_cp, {}},
      {'B', "btKGraMoveLeft", "<", "Поменять местами график с предыдущим (показывать его раньше)"_cp, {}},
      {'C', "cbGraVisible", "", "Текущий график видимый?"_cp, {}},
      {'B', "btPicDel", "X", "Удалить текущий график"_cp, {}},
      {'-', "", "", "", {}},
      {'E', "edPicTitle", "График"_cp, "Название графика"_cp, {}},
      {'E', "edsXTit", "X", "Имя оси X и ее размерность"_cp, {}},
      {'E', "edsYTit", "Y", "Имя оси Y и ее размерность"_cp, {}},
      {'T', "btHighLightCurPic", "H", "Сделать спец. выделение текущего графика"_cp, {}},
      {'X', "cbPixBold", "3", "\"Жирность\" пикселей мерцания"_cp, {"1", "3", "5"}},
      {'-', "", "", "", {}},
      {'R', "edKPic0", "000", "Номер графика сравнения"_cp, {}},
      {'B', "btPic0", "0", "Сделать тек.график графиком сравнения"_cp, {}},
      {'T', "btHighLightPic0", "H0", "Сделать спец.выделение графика сравнения"_cp, {}},
      {'B', "btShowPic", "Pic", "Показать форму картинки"_cp, {}},
      {'B', "btClearView", "Clr", "Clear View", {}},
      {'B', "bt_QGoCancel", "X", "Сбросить зацикливание "_cp, {}},
      {'B', "lbColorBk", "фон"_cp, "цвет фона"_cp, {}},
      {'B', "btFontDialog", "F", "Выбрать Font для подписей к осям"_cp, {}},
      {'-', "", "", "", {}},
      {'Y', "edLineStyle", "-.K", "Строка стиля текущей линии"_cp, {}},
      {'B', "btApplyStyle", "Ok", "Применить стиль к выделенному профилю"_cp, {}},
      {'E', "edLineStyleNumber", "0", "Текущий номер стиля линии в списке стилей"_cp, {}},
      {'L', "lbNLineStyles", "0", "", {}},
      {'B', "btDelFormat", "X", "Удалить текущий формат линии"_cp, {}},
      {'B', "btFormatsSave", "S", "Сохранить список форматов в текст"_cp, {}},
      {'B', "btFormatsLoad", "L", "Загрузить список форматов из текста"_cp, {}},
      {'-', "", "", "", {}},
      {'X', "cbMark", ".", "Задать вид маркера"_cp,
       {".", "+", "x", "o", "#", "*", "^", "v", ">", "<", "d", "p", "h", "/", "\\"}},
      {'X', "cbLineStile", "-", "Задать стиль линии графика"_cp, {"-", "_", ":", "=", ";", "~"}},
      {'X', "cbForeColor", "K", "Задать цвет графика"_cp, {"K", "R", "G", "B", "C", "M", "Y", "W"}},
      {'E', "edMarkSize", "0.6", "Размер маркера"_cp, {}},
      {'E', "edLineSize", "0", "Ширина (базовый размер) линии (в дробных пикселах)"_cp, {}},
      {'E', "edDashGap", "1", "длина зазора"_cp, {}},
      {'E', "edDashWide", "3", "длина штриха"_cp, {}},
      {'E', "edDashDot", "1", "\"длина\" точки в штриховой/пунктирной линии"_cp, {}},
      {'-', "", "", "", {}},
      {'E', "edArrPlot", "0", "Индекс (Chain) варианта расположения графика (0 - верхний уровень 0/2 - подуровень ВНУТРИ 2-го окна верхнего уровня)"_cp, {}},
      {'E', "edAPk", "1", "Индекс области в (X,Y) плоскости"_cp, {}},
      {'B', "btAPinclude", "С"_cp, "Создать вложенный ArrPlot"_cp, {}},
      {'E', "edKLayOut", "1", "Индекс активного (для управления) ArrPlot"_cp, {}},
      {'L', "lbNLayOut", "1", "Число вариантов расположений графиков"_cp, {}},
      {'S', "edNX", "1", "Число позиций графиков на оси X"_cp, {}},
      {'S', "edNY", "1", "Число позиций графиков на оси Y"_cp, {}},
      {'L', "label776", "1", "", {}},
      {'-', "", "", "", {}},
      {'E', "edNT", "1", "Индекс кадра в мультфильме для тек.графика"_cp, {}},
      {'L', "lb_KT", "t /", "", {}},
      {'B', "btT_prev", "<", "Перейти к предыдущему кадру в мульте"_cp, {}},
      {'B', "btT_next", ">", "Перейти к следующему кадру в мульте"_cp, {}},
      {'E', "edMargX", "10/10", "Отступы графиков от краев области рисования по X"_cp, {}},
      {'E', "edMargY", "5/5", "Отступы графиков от краев области рисования по Y"_cp, {}},
      {'E', "edTileX", "100", "Интервал наложения графиков в % по X"_cp, {}},
      {'E', "edTileY", "100", "Интервал наложения графиков в % по Y"_cp, {}},
      {'-', "", "", "", {}},
      {'B', "btOneGL", "<", "Перенести (циклически) график в предыдущее поле (фрейм)"_cp, {}},
      {'B', "btOneGR", ">", "Перенести (циклически) график в следующее поле (фрейм)"_cp, {}},
      {'R', "edKXY", "1", "Индекс расположения графика в (X,Y) плоскости"_cp, {}},
      {'L', "LKXY", "1", "Индекс расположения графика в (X,Y) плоскости"_cp, {}},
      {'L', "LNXY", "1", "Полный индекс (x,y,T) графика в текущем расположении"_cp, {}},
      {'R', "edKWX", "-1", "Индекс WorldWin для X"_cp, {}},
      {'R', "edKWY", "-1", "Индекс WorldWin для Y"_cp, {}},
      {'B', "LabelX", "X", "", {}},
      {'B', "LabelY", "Y", "", {}},
      {'B', "btDivWX", ">", "Отделить координату X текущего графика"_cp, {}},
      {'B', "btDivWY", ">", "Отделить координату Y текущего графика"_cp, {}},
      {'-', "", "", "", {}},
      {'T', "btOXXShow", "X", "Показать/скрыть ось координат X"_cp, {}},
      {'X', "cbOXXDigitPos", F, "Позиция цифр относ.шкалы X: ф/х/0=снаружи/внутри/нет"_cp,
       {F, "х0"_cp, "фф"_cp, "хх"_cp, "0ф"_cp, "0х"_cp, "00"}},
      {'E', "edOXXPos", "0 1", "Позиция вывода оси 0-внизу, .5-в середине, 1-вверху"_cp, {}},
      {'E', "edOXXMSize", "1", "размер маркера + на оси X"_cp, {}},
      {'S', "edNMrkX", "5", "число отметок на оси X"_cp, {}},
      {'-', "", "", "", {}},
      {'T', "btOXYShow", "Y", "Показать/скрыть ось координат Y"_cp, {}},
      {'X', "cbOXYDigitPos", F, "Позиция цифр относ.шкалы Y: ф/х/0=снаружи/внутри/нет"_cp,
       {F, "х0"_cp, "фф"_cp, "хх"_cp, "0ф"_cp, "0х"_cp, "00"}},
      {'E', "edOXYPos", "0 1", "Позиция вывода оси 0-слева, .5-по середине,  1-справа"_cp, {}},
      {'E', "edOXYMSize", "1", "размер маркера + на оси Y"_cp, {}},
      {'S', "edNMrkY", "5", "число отметок на оси Y"_cp, {}},
      {'-', "", "", "", {}},
      {'T', "sbScalesRounding", "R", "Округление границ шкал"_cp, {}},
      {'B', "btInvertX", "-x", "Перевернуть координату X"_cp, {}},
      {'B', "btInvertY", "-y", "перевернуть координату Y "_cp, {}},
      {'B', "btChangeXY", "x/y", "Поменять местами X и Y - координаты"_cp, {}},
      {'B', "btFuzeWin", "z", "Слияние масштабов"_cp, {}},
      {'B', "btEqZoomWin", "e", "Привести масштаб к масштабу Pic0 (со смещением)"_cp, {}},
      {'B', "btSetZoom", "z", "Установить масштаб по числам для W"_cp, {}},
      {'B', "btZoom", "Z1", "Установить зум по знач-ям X или Y текущего графика"_cp, {}},
      {'C', "cbZoomX", "X", "", {}},
      {'C', "cbZoomY", "Y", "", {}},
      {'B', "btTEST", "Тест"_cp, "Тест функции NSig (для  мировых координат)"_cp, {}},
      {'-', "", "", "", {}},
      {'E', "edWX1", "10000", "World X1", {}},
      {'E', "edWX2", "10000", "World X2", {}},
      {'E', "edWY1", "10000", "World Y1 (top)", {}},
      {'E', "edWY2", "10000", "World Y2 (bottom)", {}},
      {'-', "", "", "", {}},
      {'E', "edVX1", "8000", "View Oper X1", {}},
      {'E', "edVX2", "8000", "View Oper X2", {}},
      {'U', "udX", "", "", {}},
      {'E', "edVY1", "8000", "View Oper Y1", {}},
      {'E', "edVY2", "8000", "View Oper Y2", {}},
      {'U', "udY", "", "", {}},
      {'E', "edDV", "100", "", {}},
      {'B', "btXWidth", "=x", "Подравнять размер окна вдоль X по числу точек X"_cp, {}},
      {'-', "", "", "", {}},
      {'E', "edMouseVX", "1000", "Полож.мыши в поле вывода по X"_cp, {}},
      {'E', "edMouseVY", "1000", "Полож.мыши в поле вывода по Y"_cp, {}},
      {'E', "edMouseWX", "0", "Полож.мыши в мировых координатах X"_cp, {}},
      {'E', "edMouseWY", "0", "Полож.мыши в мировых координатах Y"_cp, {}},
      {'E', "edMouseDnX", "2000", "Mouse-Down X", {}},
      {'E', "edMouseDnY", "2000", "Mouse-Down Y", {}},
      {'E', "edMouseWheelDelta", "0", "Счётчик для колеса прокрутки"_cp, {}},
      {'T', "btMouseHold", "K", "удержиать мировые координаты мыши"_cp, {}},
      {'E', "edKPoint", "0000000", "Номер текущей АКТИВНОЙ точки графика"_cp, {}},
      {'L', "lbNPoint", "00000000", "", {}},
      {'-', "", "", "", {}},
      {'C', "cbActivePoint", "Active", "ЗАХВАТ ТОЧКИ"_cp, {}},
      {'B', "btPrevPoint", "<", "Координаты предыдущей точки графика"_cp, {}},
      {'B', "btNextPoint", ">", "Координаты следующей точки графика"_cp, {}},
      {'B', "btSetPoint", "v", "Сдвинуть точку к указанным в окне слева координатам"_cp, {}},
      {'B', "btAddPoint", "+", "Добавить новую точку на график по заданным координатам"_cp, {}},
      {'B', "btDelPoint", "-", "Удалить текущую точку графика"_cp, {}},
      {'-', "", "", "", {}},
      {'E', "edOperand", "50", "Доп.операнд (Lambda, шаг интерполяции по X и т.д.)"_cp, {}},
      {'X', "cbOperator", "lg", "функция преобразования для X или Y"_cp,
       {"lg", "exp", "inv", "TETA", "B(T)", "K", "SQR", "POW", "norm"}},
      {'B', "btOper", "Oper", "Применить выбранную ф-ю к X или Y значениям"_cp, {}},
      {'B', "btPicSubtract", "-", "Вычесть график сравнения из текущего графика"_cp, {}},
      {'B', "btPicAdd", "+", "Найти полусумму текущего графика и графика сравнения"_cp, {}},
      {'B', "btPicDivide", "/", "Разделить текущий график на график сравнения"_cp, {}},
      {'B', "btIPOLLine", "i2", "Линейная интерполяция по оси X с шагом, заданным в поле \"Доп.операнд\""_cp, {}},
      {'B', "btIPOLSpline", "iS", "Интерполяция сплайнами по оси X с шагом, заданным в поле \"Доп.операнд\""_cp, {}},
      {'-', "", "", "", {}},
      {'X', "cbSmooth", "N", "Вариант сглаживания данных"_cp,
       {"diff", "intg", "2", "3", "N", "gauss", "eq_N", "eq_P", "eq_x/N", "eq_W", "Xgrid", ""}},
      {'B', "btDoSmooth", "Do", "Сгладить/преобразовать график заданной функцией"_cp, {}},
      {'E', "edNInterval", "100", "Число интервалов сглаживания"_cp, {}},
      {'B', "btHistGra", "h", "Построить усредн.график по задан.числу интервалов, в кажд.интервал попадает равное число точек"_cp, {}},
      {'B', "btInvertIndex", "-xy", "Отразить данные графика заркально (x/y[1]<->x/y[n])"_cp, {}},
      {'B', "btNormolize", "n", "Преобразовать график к масштабу [0..1] (нормализовать)"_cp, {}},
      {'C', "cbAutoDel", "Auto Del", "Автоматически удалять текущий график при образовании производного"_cp, {}},
      {'-', "", "", "", {}},
      {'B', "btLineX", "- x", "нарисовать линию вдоль оси X"_cp, {}},
      {'B', "btLineY", "| y", "нарисовать линию вдоль оси Y"_cp, {}},
      {'T', "btClipBrdSrc", "C", "Использовать данные из ClipBoard для рисования H/V lines "_cp, {}},
      {'B', "btNewGraf", "+G", "Нарисовать еще один график"_cp, {}},
      {'S', "edXCol", "1", "Номер колонки X нового графика"_cp, {}},
      {'S', "edYCol", "2", "Номер колонки Y нового графика"_cp, {}},
      {'B', "btGraHist", "H", "Построить гистограмму по данным X текущего графика"_cp, {}},
      {'-', "", "", "", {}},
      {'B', "btPicStat", "R", "Рассчитать статистику по текущему графику"_cp, {}},
      {'B', "btPrint", "P", "Вывести текущий график в таблицу"_cp, {}},
      {'B', "btOXReport", "O", "Вывести список масштабов в текстовый редактор"_cp, {}},
      {'B', "btPLOTTERReport", "?", "Полный отчёт графической подсистемы"_cp, {}},
      {'B', "btOpenGraphTunes", "Graf", "Открыть закладку подробных данных о графике"_cp, {}},
      {'B', "btGIF", ">", "Создать gif файл"_cp, {}}};
}

// Turns widget text into the program's own strings, the opposite way to platform::QtStr. What the
// user types or picks goes through here before it reaches the model.
std::string ToCp(const QString& S) { return platform::FromQtStr(S); }

}  // namespace

// Sets up the window and its links to the model and the gate, but makes no controls; Build does
// that when they are first needed.
TFPicTool::TFPicTool(QWidget* Parent) : TToolWidgets(Parent) {
  setWindowTitle("PictureTool");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  QFont F = font();
  F.setPixelSize(11);
  setFont(F);
  // The model's writes go to the widgets through Show, and from there to ShowOnWidget, which
  // blocks the widget's signals, so a value set by code does not return as a change by the user.
  Model.OnSet = [this](const std::string& N, const std::string& V) { Show(N, V); };
  Model.OnShowTool = [this] { ShowToolWindow(*this); };
  // Tells the gate which object a control's change is meant for. A control outside TPicTool::Owned
  // gets an empty answer, so it has no owner.
  Actions_.SetOwners([this](const std::string& Control) -> platform::TPlaceOwner {
    if (!TPicTool::Owned().count(Control)) return {};
    // The inner function looks the object up when it is called, not when the owner is asked for,
    // so the answer follows the curve that is current at that moment. Control is captured by value
    // because the function outlives this call.
    return [this, Control]() -> platform::TShownObject {
      // (a change passing now is for what its control's waiting change is for)
      if (Control == Passing_)
        if (const auto t = TypedFor_.find(Control); t != TypedFor_.end()) return t->second.Object;
      // With no change of this control passing, the object is the one on display.
      return ShownNow(Control);
    };
  });
  // The background label is white until a colour is chosen.
  Show("lbColorBk.Color", IntStr(static_cast<int32_t>(Model.ColorBk)));
}

// Describes what the control shows at this moment, with the first two fields taken from the model.
// When there is a current curve, Bring is added. It holds the curve's serial number rather than a
// pointer, so it keeps no address of a curve that may be deleted before it is called.
platform::TShownObject TFPicTool::ShownNow(const std::string& Control) {
  platform::TShownObject o{Model.ShownIdFor(Control), Model.ShownFor(Control)};
  // (a change kept for a curve no longer current acts on that curve, made current meanwhile)
  if (const TOneGraph* g = Model.P ? Model.P->CurPict() : nullptr)
    o.Bring = [this, s = g->Serial]() -> std::function<void()> {
      // ShowCurve hands back the function that undoes the switch. An empty one means there is
      // nothing to undo, and it is passed on as empty.
      std::function<void()> back = Model.ShowCurve(s);
      if (!back) return {};
      return [this, back] {
        // While back() runs, ShowOnWidget may overwrite even the edit that has the focus, because
        // its text belonged to the other curve. The earlier value is put back afterwards rather
        // than false, so a call nested in another leaves the outer one's setting alone.
        const bool was = std::exchange(Following_, true);
        back();
        Following_ = was;
      };
    };
  return o;
}

// Passes a change through the gate and remembers in TypedFor_ which curve it was made for. If the
// change has to wait, the entry stays until Act runs; if it runs at once, the entry is gone again
// before this method returns.
bool TFPicTool::PassChange(const std::string& Name, const std::string& Event,
                           const std::string& Kind, std::function<void()> Act, QObject* Sender) {
  // Controls without an owner need no record of a curve, so their change goes straight to the
  // gate.
  if (!TPicTool::Owned().count(Name)) return Actions_.Pass(Name, Event, Kind, std::move(Act), Sender);
  TPLOTTER* P = Model.P;
  // Looks for a curve with this serial number among the plotter's graphs, which are counted from
  // 1. Serial 0 stands for "no curve was current" and is not found, so such an entry is replaced
  // at the next change.
  auto there = [P](uint32_t Serial) {
    for (int32_t i = 1; Serial != 0 && P && i <= P->GraphCount(); ++i)
      if (P->Graph(i)->Serial == Serial) return true;
    return false;
  };
  // the first change since the user last moved to another curve takes the curve shown
  if (const auto t = TypedFor_.find(Name); t == TypedFor_.end() ||
                                           t->second.Moves != Model.UserMoves() ||
                                           !there(t->second.Serial)) {
    // Example: a title is typed while curve 7 is current, and the change waits. A job then makes
    // curve 9 current, and another letter is typed. The count of moves is the same and curve 7
    // still exists, so the entry keeps 7. Had the user moved to curve 9, the counts would differ
    // and the entry would be taken anew for 9.
    const TOneGraph* g = P ? P->CurPict() : nullptr;
    TypedFor_[Name] = {ShownNow(Name), g ? g->Serial : 0, Model.UserMoves()};
  }
  // While this name is set, the owner function from the constructor answers with the object kept
  // in TypedFor_ instead of the one now shown. The entry must therefore be stored before this
  // point. The former name is saved so that a change passed within another one restores it.
  const std::string was = std::exchange(Passing_, Name);
  // (run now, or kept and run at the job's end: then the control's typing is done)
  const bool ran = Actions_.Pass(
      Name, Event, Kind,
      [this, Name, Act = std::move(Act)] {
        // Erased before Act runs, so the next change of this control starts a new entry with the
        // curve current then. Name is a copy, since this may run long after PassChange has
        // returned.
        TypedFor_.erase(Name);
        Act();
      },
      Sender);
  Passing_ = was;
  return ran;
}

// Links the tool, the plotter and the picture in both directions with plain pointers, owning
// neither. Either argument may be null: the model's pointer to it is then cleared and no link back
// is set. The links back point at Model, a member of this window, so they hold only while the
// window exists.
void TFPicTool::Attach(TPLOTTER* Plotter, TFPict* Pict) {
  Model.P = Plotter;
  Model.Pict = Pict ? &Pict->State() : nullptr;
  if (Pict) Pict->State().Tool = &Model;
  if (Plotter) Plotter->Tools = &Model;
}

void TFPicTool::Build() {
  // The rows one after another, each as wide as its own controls; a row longer than the tool's
  // width goes on in the next line, so the tool stays a narrow column beside the picture.
  constexpr int kToolWidth = 300;
  auto* Rows = new QVBoxLayout(this);
  Rows->setSpacing(2);
  Rows->setContentsMargins(3, 3, 3, 3);
  QHBoxLayout* Row = nullptr;
  int Used = kToolWidth;
  // Ends the current row and starts the next. The stretch at the end takes up the spare width, so
  // the controls keep their size and stay packed to the left.
  auto newLine = [&] {
    if (Row) Row->addStretch(1);
    Row = new QHBoxLayout();
    Row->setSpacing(2);
    Rows->addLayout(Row);
    Used = 0;
  };
  // Puts a widget into the current row, or into a new one if it would pass the tool's width.
  auto place = [&](QWidget* W) {
    // The width a control is counted with: its size hint, cut to its maximum, then raised to its
    // minimum. A hint of 140 with a maximum of 80 counts as 80. The limits must be set before
    // place is called, or the count would be wrong.
    const int w = std::max(W->minimumWidth(), std::min(W->sizeHint().width(), W->maximumWidth()));
    // The 2 is the row's spacing. With 250 used, a control of 48 still fits (250 + 2 + 48 = 300),
    // while one of 60 gives 312 and goes to the next line. On an empty row the test is skipped, so
    // a control wider than the tool is placed there and leaves no blank row above it.
    if (Used > 0 && Used + 2 + w > kToolWidth) newLine();
    Used += (Used > 0 ? 2 : 0) + w;
    Row->addWidget(W);
  };
  // Row is null until now, and place adds to it without a check, so the first row must exist
  // before the loop.
  newLine();
  for (const TCtlDef& D : Defs()) {
    if (D.Kind == '-') {
      newLine();
      continue;
    }
    const std::string Name = D.Name;
    const QString Text = platform::QtStr(D.Text);
    QWidget* W = nullptr;
    switch (D.Kind) {
      case 'E':
      case 'R': {
        auto* E = new QLineEdit(Text, this);
        E->setReadOnly(D.Kind == 'R');
        // Set for typed and read-only fields alike; place takes it as the lower bound of the
        // counted width.
        E->setMinimumWidth(36);
        // numbers and short titles; the title edits wider
        // the world coordinates of the mouse in 8 significant digits
        E->setMaximumWidth(Name == "edPicTitle"                            ? 200
                           : Name == "edsXTit" || Name == "edsYTit"        ? 120
                           : Name == "edMouseWX" || Name == "edMouseWY"    ? 110
                                                                           : 80);
        // Bold type tells the read-only fields from those the user can type in.
        if (D.Kind == 'R') {
          QFont B = E->font();
          B.setBold(true);
          E->setFont(B);
        }
        // The registered action reads the field when it runs, so it needs no text from the caller.
        // The connection below instead passes on the text as it was at the keystroke.
        Actions_.Add(Name, "OnChange", "TEdit", [this, Name, E] { Model.Input(Name, ToCp(E->text())); }, E);
        // textEdited comes only from the user's typing and not from setText, so values written by
        // ShowOnWidget do not start a change.
        QObject::connect(E, &QLineEdit::textEdited, this, [this, Name, E](const QString& T) {
          // The text is converted and captured now: if the change has to wait, the field may show
          // another curve's value by the time it runs.
          PassChange(Name, "OnChange", "TEdit", [this, Name, V = ToCp(T)] { Model.Input(Name, V); }, E);
        });
        W = E;
        break;
      }
      // Labels take no input, so they get no action and no connection.
      case 'L': W = new QLabel(Text, this); break;
      case 'B':
      case 'T': {
        auto* B = new QToolButton(this);
        B->setText(Text);
        // This flag decides the rest of the case: a toggle has a value, "1" or "0", while a plain
        // button has only its click.
        B->setCheckable(D.Kind == 'T');
        if (B->isCheckable()) {
          Actions_.Add(Name, "OnClick", "TCheckBox",
                       [this, Name, B] { Model.Input(Name, B->isChecked() ? "1" : "0"); }, B);
        } else {
          // A plain button has no value to store, so the model is given just its name.
          Actions_.Add(Name, "OnClick", "TButton", [this, Name] { Model.Changed(Name); }, B);
        }
        // clicked is not sent by setChecked, so states set from code stay silent. A toggle passes
        // its new state through PassChange; a plain button runs the action registered above.
        QObject::connect(B, &QToolButton::clicked, this, [this, Name, B](bool On) {
          if (B->isCheckable())
            PassChange(Name, "OnClick", "TCheckBox",
                       [this, Name, On] { Model.Input(Name, On ? "1" : "0"); }, B);
          else
            Actions_.Run(Name, "OnClick");
        });
        W = B;
        break;
      }
      case 'C': {
        auto* C = new QCheckBox(Text, this);
        Actions_.Add(Name, "OnClick", "TCheckBox",
                     [this, Name, C] { Model.Input(Name, C->isChecked() ? "1" : "0"); }, C);
        // The new state is captured from the signal, so a change that waits keeps what the user
        // chose even if the box is set again meanwhile.
        QObject::connect(C, &QCheckBox::clicked, this, [this, Name, C](bool On) {
          PassChange(Name, "OnClick", "TCheckBox",
                     [this, Name, On] { Model.Input(Name, On ? "1" : "0"); }, C);
        });
        W = C;
        break;
      }
      case 'X':
      case 'Y': {
        auto* C = new QComboBox(this);
        C->setEditable(D.Kind == 'Y');
        // The items must be in before the text is set: a combo that is not editable selects the
        // entry with that text and ignores a text it doesn't have.
        for (const std::string& I : D.Items) C->addItem(platform::QtStr(I));
        C->setCurrentText(Text);
        if (D.Kind == 'Y') {
          // Sends the position first and the text second, so the model already holds the matching
          // "edLineStyle.Index" when the text arrives.
          auto pick = [this, Name](int I, const std::string& T) {
            Model.Input(Name + ".Index", IntStr(I));
            Model.Input(Name, T);
          };
          // Run by name, the action takes the position and the text as they stand in the combo at
          // that time.
          Actions_.Add(Name, "OnChange", "TComboBox",
                       [C, pick] { pick(C->currentIndex(), ToCp(C->currentText())); }, C);
          QObject::connect(C, &QComboBox::activated, this, [this, Name, C, pick](int) {
            // (the entry is the one the text names when the change runs: a change kept for a
            // job's end runs after the list was filled again; a text none names is a new entry,
            // as Enter adds it)
            PassChange(Name, "OnChange", "TComboBox",
                       [pick, C, T = ToCp(C->currentText())] {
                         // Example: the picked text stood at position 3 and the list was refilled
                         // before the change ran, with that text now at 1; the model gets 1. If a
                         // list of five entries doesn't have the text, it gets 5, the position
                         // after the last one.
                         const int I = C->findText(platform::QtStr(T));
                         pick(I >= 0 ? I : C->count(), T);
                       },
                       C);
          });
        } else {
          Actions_.Add(Name, "OnChange", "TComboBox",
                       [this, Name, C] { Model.Input(Name, ToCp(C->currentText())); }, C);
          // textActivated is sent when the user picks an entry, not when setCurrentText selects
          // one.
          QObject::connect(C, &QComboBox::textActivated, this, [this, Name, C](const QString& T) {
            PassChange(Name, "OnChange", "TComboBox",
                       [this, Name, V = ToCp(T)] { Model.Input(Name, V); }, C);
          });
        }
        W = C;
        break;
      }
      case 'U': {
        // the left arrow steps down, the right one up; each arrow is a control of its own
        auto* U = new QWidget(this);
        auto* L = new QHBoxLayout(U);
        L->setContentsMargins(0, 0, 0, 0);
        L->setSpacing(0);
        // Makes two buttons, for example "udX-" and "udX+". Both have U as their parent, so the
        // layout moves them as one control.
        for (const char* Side : {"-", "+"}) {
          const std::string Arrow = Name + Side;
          auto* B = new QToolButton(U);
          B->setArrowType(*Side == '-' ? Qt::LeftArrow : Qt::RightArrow);
          // Set here because the common code after the switch names only the holding widget.
          B->setObjectName(QString::fromStdString(Arrow));
          Actions_.Add(Arrow, "OnClick", "TButton", [this, Arrow] { Model.Changed(Arrow); }, B);
          QObject::connect(B, &QToolButton::clicked, this,
                           [this, Arrow] { Actions_.Run(Arrow, "OnClick"); });
          L->addWidget(B);
          // Entered under its own name, so that Control("udX+") finds the arrow. The holder is
          // entered as "udX" after the switch, and hiding it hides both arrows.
          Ctl_[Arrow] = B;
        }
        W = U;
        break;
      }
      case 'S': {
        auto* S = new QSpinBox(this);
        // The lower limit is 0 for edNMrkX, edNMrkY and the two column numbers, and 1 for edNX and
        // edNY. The upper limit is 999 for edYCol and 99 for the others.
        S->setRange(Name.compare(0, 6, "edNMrk") == 0 || Name == "edXCol" || Name == "edYCol" ? 0 : 1,
                    Name == "edYCol" ? 999 : 99);
        // Comes after setRange, since a spin box forces its value into the range, and before the
        // connection below, so the start value does not count as a change by the user.
        S->setValue(std::stoi(D.Text));
        Actions_.Add(Name, "OnChange", "TSpinEdit",
                     [this, Name, S] { Model.Input(Name, IntStr(S->value())); }, S);
        // Unlike the signals used for the other kinds, valueChanged is also sent when code calls
        // setValue. The signal blocker in ShowOnWidget is what keeps such a write from running the
        // handler here.
        QObject::connect(S, &QSpinBox::valueChanged, this, [this, Name, S](int V) {
          PassChange(Name, "OnChange", "TSpinEdit", [this, Name, V] { Model.Input(Name, IntStr(V)); }, S);
        });
        W = S;
        break;
      }
      default: break;
    }
    if (!W) continue;
    W->setObjectName(QString::fromStdString(Name));
    if (!D.Hint.empty()) W->setToolTip(platform::QtStr(D.Hint));
    // From here on the control can be found by name, which the settings at the end of this method
    // and ShowOnWidget rely on.
    Ctl_[Name] = W;
    place(W);
  }
  // newLine adds the stretch only to the row it leaves, so the last row gets its own here.
  Row->addStretch(1);
  // These two boxes start checked. setChecked does not send clicked, so no handler runs.
  if (auto* C = qobject_cast<QCheckBox*>(Control("cbGraVisible"))) C->setChecked(true);
  if (auto* C = qobject_cast<QCheckBox*>(Control("cbZoomX"))) C->setChecked(true);
  // The label starts with a single digit; the minimum width leaves room for a longer number.
  if (auto* L = qobject_cast<QLabel*>(Control("lbNPic"))) L->setMinimumWidth(20);
  // Hidden but still built and registered, so writing "1" to "btHistGra.Visible" brings it up.
  if (QWidget* H = Control("btHistGra")) H->setVisible(false);
  // The bold, struck-out look is set once. ShowOnWidget changes only the checked state of a
  // toggle, so the look does not follow it.
  if (auto* B = qobject_cast<QToolButton*>(Control("btMouseHold"))) {
    QFont F = B->font();
    F.setBold(true);
    F.setStrikeOut(true);
    B->setFont(F);
    B->setStyleSheet("color: red");
  }
  if (auto* B = qobject_cast<QToolButton*>(Control("btClipBrdSrc"))) {
    QFont F = B->font();
    F.setBold(true);
    F.setStrikeOut(true);
    B->setFont(F);
    B->setStyleSheet("color: navy");
  }
}

// Shows a value written by code. A plain name sets the control's content; a name with a dot sets a
// property, so "lbColorBk.Color" means the colour of lbColorBk. Without a dot, substr takes the
// whole name.
void TFPicTool::ShowOnWidget(const std::string& Name, const std::string& Value) {
  const size_t Dot = Name.find('.');
  QWidget* W = Control(Name.substr(0, Dot));
  // A name that has no widget is passed over without an error.
  if (!W) return;
  // Holds until the method returns and covers both the properties and the values. Without it, a
  // spin box would report the written number as a change by the user.
  const QSignalBlocker Block(W);
  const QString V = platform::QtStr(Value);
  if (Dot != std::string::npos) {
    const std::string What = Name.substr(Dot + 1);
    if (What == "Visible") W->setVisible(Value == "1");
    else if (What == "Focus") W->setFocus();
    else if (What == "Hint") W->setToolTip(V);
    else if (What == "Items") LoadStyleItems();
    else if (What == "Color") {
      // The number holds red in its lowest byte, then green, then blue: 255 gives pure red, 65280
      // green and 16711680 blue.
      const uint32_t C = static_cast<uint32_t>(std::atoi(Value.c_str()));
      QPalette Pal = W->palette();
      Pal.setColor(QPalette::Button, QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF));
      W->setPalette(Pal);
    }
    // A property is done at this point, and one not listed above changes nothing. The value must
    // not go on to the code below, which would show it as the control's text.
    return;
  }
  // The first matching type decides. Equal text is not set again, because setText would move the
  // cursor to the end.
  if (auto* E = qobject_cast<QLineEdit*>(W)) {
    // An edit the user is typing in keeps the user's text.
    if ((Following_ || !E->hasFocus()) && E->text() != V) E->setText(V);
  } else if (auto* L = qobject_cast<QLabel*>(W)) {
    L->setText(V);
  } else if (auto* B = qobject_cast<QAbstractButton*>(W)) {
    // This branch takes tool buttons and check boxes alike; a plain button keeps its caption and
    // ignores the value.
    if (B->isCheckable()) B->setChecked(Value == "1");
  } else if (auto* C = qobject_cast<QComboBox*>(W)) {
    // The editable combo takes any text; the others select the entry with that text and stay as
    // they are if there is none.
    C->setCurrentText(V);
  } else if (auto* S = qobject_cast<QSpinBox*>(W)) {
    // Text that is not a number reads as 0, and the box then moves the value into its range: for
    // edNX, 0 becomes 1 and 150 becomes 99.
    S->setValue(std::atoi(Value.c_str()));
  }
}

// Refills the style combo from the plotter's list of line styles. It runs when the model writes an
// "Items" property; the written value itself is not used.
void TFPicTool::LoadStyleItems() {
  auto* C = qobject_cast<QComboBox*>(Control("edLineStyle"));
  if (!C) return;
  const QSignalBlocker Block(C);
  // Saved first because clear() also empties the text field, and this text is put back if no style
  // is selected.
  const QString Text = C->currentText();
  C->clear();
  const TLineStyles& LS = PlotLineStyles();
  for (int32_t i = 0; i < LS.List->Count(); ++i) C->addItem(platform::QtStr((*LS.List)[i]));
  // Selected counts from 0. With four styles, 0 to 3 select an entry; -1 or 4 brings back the text
  // that was there before.
  if (LS.Selected >= 0 && LS.Selected < C->count()) C->setCurrentIndex(LS.Selected);
  else C->setCurrentText(Text);
}

// Showing and hiding are handed to the model, which holds the window's logic.
void TFPicTool::showEvent(QShowEvent*) { Model.FormShow(); }

void TFPicTool::hideEvent(QHideEvent*) { Model.FormHide(); }
