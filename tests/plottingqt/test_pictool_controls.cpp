// The picture tool's controls as a user meets them: each control's caption or design value and
// its hint; the red "K" that holds the mouse's world coordinates, toggled by Ctrl and a click on
// the picture; the world coordinates typed into the tool and sent to the active point with "v".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QScreen>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <cstdlib>

#include "support/FocusedInput.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "platform/CodePage.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPlotDemo.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "support/QtTestApp.h"

namespace {

// Each test starts from a fixture that wires a graph device, a plotter, a picture window and the
// tool window together, then drives them through real Qt events. One test builds the controls and
// compares them with a table of expected texts. The other two plot a demo model, pick graph 5 by
// clicking near one of its points, and read the outcome from the tool's edits, its Model and the
// plotter's arrays. Warnings the plotting code raises are collected in a list instead of being
// shown, so a test can count and compare them.
const std::string ModelDir = std::string(CORVESTA_SOURCE_ROOT) + "/tests/data/models";

// G is declared before P because the plotter is built on the address of G. Members are destroyed
// in reverse order, so the device outlives the plotter even without TearDown.
struct PicToolControls : ::testing::Test {
  TGRAF G;
  std::unique_ptr<TPLOTTER> P;
  std::unique_ptr<TFPict> W;
  std::unique_ptr<TFPicTool> T;
  std::vector<std::string> Warns;

  void SetUp() override {
    // Qt needs its application object before a widget is created, so this comes ahead of the two
    // windows below.
    testsupport::QtTestApp();
    // The comma expression runs the installer and yields true. As the initializer of a static it
    // runs once per process, at the first SetUp, however many tests follow.
    static bool Installed = (InstallPlottingQt(), true);
    (void)Installed;
    ResetSayerForTests();
    // The callback captures this fixture, which lives for one test only, while Plotting() is
    // reached globally. TearDown therefore has to clear it, or a later warning would write into a
    // destroyed vector.
    Plotting().Warn = [this](const std::string& S) { Warns.push_back(S); };
    // The style list is also reached through a global accessor, so styles left by an earlier test
    // would otherwise carry over into this one.
    PlotLineStyles().List->Clear();
    P = std::make_unique<TPLOTTER>(&G);
    W = std::make_unique<TFPict>();
    T = std::make_unique<TFPicTool>();
    // Both windows must exist by now: the tool is handed plain pointers to the plotter and the
    // picture, which stay owned by the fixture.
    T->Attach(P.get(), W.get());
    W->resize(1000, 750);
    W->show();
    // A fatal failure here leaves SetUp before Bind, and GoogleTest then skips the test body but
    // still runs TearDown. On success the window is on screen before the plotter is bound to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W.get()));
    W->Bind(*P);
  }
  void TearDown() override {
    // The tool goes first because it was given pointers to the other two, then the picture, which
    // was bound to the plotter, and the plotter last.
    T.reset();
    W.reset();
    P.reset();
    Plotting().Warn = nullptr;
  }
  // What a control shows: an edit's, label's, button's or combo's text, a spin box's value.
  static QString Shown(QWidget* C) {
    // The first cast that fits decides. A widget of another class, or a null pointer, ends at "?",
    // so a table row with a design value fails with a readable mismatch instead of a crash. Edits
    // are compared as text, so "000" and "0" differ.
    if (auto* E = qobject_cast<QLineEdit*>(C)) return E->text();
    if (auto* L = qobject_cast<QLabel*>(C)) return L->text();
    if (auto* B = qobject_cast<QAbstractButton*>(C)) return B->text();
    if (auto* X = qobject_cast<QComboBox*>(C)) return X->currentText();
    if (auto* S = qobject_cast<QSpinBox*>(C)) return QString::number(S->value());
    return "?";
  }
  // Gives the pixel position of point i of graph n, with i indexing AX and AY directly, the same
  // count from zero as the active point's IA. Neither the graph nor the index is checked, so the
  // demo must have been plotted first.
  TPointRe Pix(int32_t n, int32_t i) {
    const TOneGraph& Gr = *P->Graph(n);
    // The conversion below works through the device's current view, so this graph's view has to be
    // set first. The device is shared with the plotter, and the view stays set after the return.
    P->SetGraphView(Gr);
    return G.WToPixR(Gr.AX[static_cast<size_t>(i)], Gr.AY[static_cast<size_t>(i)]);
  }
  // Rounds to the nearest pixel. For 99.7 this gives 100, where a bare cast to int would give 99
  // and put the click a pixel off.
  static QPoint At(const TPointRe& p) { return QPoint(int(std::lround(p.X)), int(std::lround(p.Y))); }
  // The pointer moved over the picture, no button held.
  void Move(const QPoint& To) {
    QMouseEvent E(QEvent::MouseMove, QPointF(To), QPointF(W->mapToGlobal(To)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers directly rather than queuing, so the window's handler has finished on
    // return and the tool's edits can be read straight away.
    QApplication::sendEvent(W.get(), &E);
  }
  // Gives null when the named control is not a line edit. The tests use the result without a
  // check, so pass only names of edits.
  QLineEdit* Edit(const char* Name) { return qobject_cast<QLineEdit*>(T->Control(Name)); }
  // The whole screen saved as <$CORVESTA_SHOTS><Name>.png when that variable is set.
  static void Shot(const char* Name) {
    const char* Dir = std::getenv("CORVESTA_SHOTS");
    if (!Dir) return;
    // The wait keeps the event loop running, so windows and hints just shown get painted before
    // the grab.
    QTest::qWait(300);
    // Folder and name are joined without a separator, so the variable must end in one: "shots/"
    // gives "shots/pictool_K_down.png", while "shots" gives "shotspictool_K_down.png".
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString(Dir) + Name + ".png");
  }
};

// Control, caption or design value (nullptr: the table gives none), hint (nullptr: none).
struct TRow {
  // Serves twice: to find the widget through Control and to read the value through Model.Get.
  const char* Name;
  // With nullptr both the comparison with the widget and the one with the model are skipped; the
  // control must still exist.
  const char* Design;
  // An empty string is not the same as nullptr: "" demands that the control has no hint, as for
  // lb_KT, while nullptr leaves the hint unchecked, as for LKXY.
  const char* Hint;
};

// Texts are compared character by character, trailing and doubled spaces included, so a row must
// match the tool exactly. A new row needs no other change, since the loop and the final count both
// follow the array's size.
const TRow kRows[] = {
    // graphs and line styles
    {"edKPic", "111", "Номер текущего (активного) графика"},
    {"lbNPic", "1", "Общее число графиков"},
    {"btKGraInc", ">", "Перейти (циклически) к следующему графику"},
    {"btKGraDec", "<", "Перейти (циклически) к предыдущему графику"},
    {"btOneGraph", nullptr, "При переходе к следующему графику скрывать предыдущий"},
    {"btKGraMoveLeft", "<", "Поменять местами график с предыдущим (показывать его раньше)"},
    {"cbGraVisible", nullptr, "Текущий график видимый?"},
    {"btPicDel", "X", "Удалить текущий график"},
    {"edPicTitle", "График", "Название графика"},
    {"edsXTit", "X", "Имя оси X и ее размерность"},
    {"edsYTit", "Y", "Имя оси Y и ее размерность"},
    {"btHighLightCurPic", nullptr, "Сделать спец. выделение текущего графика"},
    {"cbPixBold", "3", "\"Жирность\" пикселей мерцания"},
    {"edKPic0", "000", "Номер графика сравнения"},
    {"btPic0", nullptr, "Сделать тек.график графиком сравнения"},
    {"btHighLightPic0", nullptr, "Сделать спец.выделение графика сравнения"},
    {"btShowPic", nullptr, "Показать форму картинки"},
    {"btClearView", nullptr, "Clear View"},
    {"bt_QGoCancel", "X", "Сбросить зацикливание "},
    {"edLineStyle", "-.K", "Строка стиля текущей линии"},
    {"btApplyStyle", nullptr, "Применить стиль к выделенному профилю"},
    {"edLineStyleNumber", "0", "Текущий номер стиля линии в списке стилей"},
    {"lbNLineStyles", "0", ""},
    {"btDelFormat", "X", "Удалить текущий формат линии"},
    {"btFormatsSave", nullptr, "Сохранить список форматов в текст"},
    {"btFormatsLoad", nullptr, "Загрузить список форматов из текста"},
    {"cbMark", ".", "Задать вид маркера"},
    {"cbLineStile", "-", "Задать стиль линии графика"},
    {"cbForeColor", "K", "Задать цвет графика"},
    {"edMarkSize", "0.6", "Размер маркера"},
    {"edLineSize", "0", "Ширина (базовый размер) линии (в дробных пикселах)"},
    {"edDashGap", "1", "длина зазора"},
    {"edDashWide", "3", "длина штриха"},
    {"edDashDot", "1", "\"длина\" точки в штриховой/пунктирной линии"},
    {"lbColorBk", "фон", "цвет фона"},
    {"btFontDialog", nullptr, "Выбрать Font для подписей к осям"},
    // plot areas, axes and scales
    {"edArrPlot", "0", "Индекс (Chain) варианта расположения графика (0 - верхний уровень 0/2 - подуровень ВНУТРИ 2-го окна верхнего уровня)"},
    {"edAPk", "1", "Индекс области в (X,Y) плоскости"},
    {"btAPinclude", "С", "Создать вложенный ArrPlot"},
    {"edKLayOut", "1", "Индекс активного (для управления) ArrPlot"},
    {"lbNLayOut", "1", "Число вариантов расположений графиков"},
    {"edNX", "1", "Число позиций графиков на оси X"},
    {"edNY", "1", "Число позиций графиков на оси Y"},
    {"edNT", "1", "Индекс кадра в мультфильме для тек.графика"},
    {"lb_KT", "t /", ""},
    {"btT_prev", "<", "Перейти к предыдущему кадру в мульте"},
    {"btT_next", ">", "Перейти к следующему кадру в мульте"},
    {"edMargX", "10/10", "Отступы графиков от краев области рисования по X"},
    {"edMargY", "5/5", "Отступы графиков от краев области рисования по Y"},
    {"edTileX", "100", "Интервал наложения графиков в % по X"},
    {"edTileY", "100", "Интервал наложения графиков в % по Y"},
    {"btOneGR", ">", "Перенести (циклически) график в следующее поле (фрейм)"},
    {"btOneGL", "<", "Перенести (циклически) график в предыдущее поле (фрейм)"},
    {"edKXY", "1", "Индекс расположения графика в (X,Y) плоскости"},
    {"LKXY", "1", nullptr},
    {"LNXY", "1", "Полный индекс (x,y,T) графика в текущем расположении"},
    {"edKWX", "-1", "Индекс WorldWin для X"},
    {"edKWY", "-1", "Индекс WorldWin для Y"},
    {"LabelX", "X", nullptr},
    {"LabelY", "Y", nullptr},
    {"btDivWX", ">", "Отделить координату X текущего графика"},
    {"btDivWY", ">", "Отделить координату Y текущего графика"},
    {"btOXXShow", "X", "Показать/скрыть ось координат X"},
    {"btOXYShow", "Y", "Показать/скрыть ось координат Y"},
    {"cbOXXDigitPos", "ф0", "Позиция цифр относ.шкалы X: ф/х/0=снаружи/внутри/нет"},
    {"cbOXYDigitPos", "ф0", "Позиция цифр относ.шкалы Y: ф/х/0=снаружи/внутри/нет"},
    {"edOXXPos", "0 1", "Позиция вывода оси 0-внизу, .5-в середине, 1-вверху"},
    {"edOXYPos", "0 1", "Позиция вывода оси 0-слева, .5-по середине,  1-справа"},
    {"edOXXMSize", "1", "размер маркера + на оси X"},
    {"edOXYMSize", "1", "размер маркера + на оси Y"},
    {"edNMrkX", "5", "число отметок на оси X"},
    {"edNMrkY", "5", "число отметок на оси Y"},
    {"sbScalesRounding", nullptr, "Округление границ шкал"},
    {"btInvertX", "-x", "Перевернуть координату X"},
    {"btInvertY", "-y", "перевернуть координату Y "},
    {"btChangeXY", "x/y", "Поменять местами X и Y - координаты"},
    {"btFuzeWin", "z", "Слияние масштабов"},
    {"btEqZoomWin", "e", "Привести масштаб к масштабу Pic0 (со смещением)"},
    {"btSetZoom", "z", "Установить масштаб по числам для W"},
    {"edWX1", "10000", "World X1"},
    {"edWX2", "10000", "World X2"},
    {"edWY1", "10000", "World Y1 (top)"},
    {"edWY2", "10000", "World Y2 (bottom)"},
    {"btZoom", "Z1", "Установить зум по знач-ям X или Y текущего графика"},
    {"cbZoomX", "X", nullptr},
    {"cbZoomY", "Y", nullptr},
    {"btTEST", "Тест", "Тест функции NSig (для  мировых координат)"},
    {"edVX1", "8000", "View Oper X1"},
    {"edVX2", "8000", "View Oper X2"},
    {"edVY1", "8000", "View Oper Y1"},
    {"edVY2", "8000", "View Oper Y2"},
    {"edDV", "100", nullptr},
    {"btXWidth", "=x", "Подравнять размер окна вдоль X по числу точек X"},
    // points, curve operations and outputs
    {"edMouseWX", "0", "Полож.мыши в мировых координатах X"},
    {"edMouseWY", "0", "Полож.мыши в мировых координатах Y"},
    {"edMouseVX", "1000", "Полож.мыши в поле вывода по X"},
    {"edMouseVY", "1000", "Полож.мыши в поле вывода по Y"},
    {"edMouseDnX", "2000", "Mouse-Down X"},
    {"edMouseDnY", "2000", "Mouse-Down Y"},
    {"edMouseWheelDelta", "0", "Счётчик для колеса прокрутки"},
    {"btMouseHold", "K", "удержиать мировые координаты мыши"},
    {"edKPoint", "0000000", "Номер текущей АКТИВНОЙ точки графика"},
    {"lbNPoint", "00000000", nullptr},
    {"cbActivePoint", "Active", "ЗАХВАТ ТОЧКИ"},
    {"btPrevPoint", "<", "Координаты предыдущей точки графика"},
    {"btNextPoint", ">", "Координаты следующей точки графика"},
    {"btSetPoint", "v", "Сдвинуть точку к указанным в окне слева координатам"},
    {"btAddPoint", "+", "Добавить новую точку на график по заданным координатам"},
    {"btDelPoint", "-", "Удалить текущую точку графика"},
    {"edOperand", "50", "Доп.операнд (Lambda, шаг интерполяции по X и т.д.)"},
    {"cbOperator", "lg", "функция преобразования для X или Y"},
    {"btOper", nullptr, "Применить выбранную ф-ю к X или Y значениям"},
    {"btPicSubtract", "-", "Вычесть график сравнения из текущего графика"},
    {"btPicAdd", "+", "Найти полусумму текущего графика и графика сравнения"},
    {"btPicDivide", "/", "Разделить текущий график на график сравнения"},
    {"btIPOLLine", nullptr, "Линейная интерполяция по оси X с шагом, заданным в поле \"Доп.операнд\""},
    {"btIPOLSpline", nullptr, "Интерполяция сплайнами по оси X с шагом, заданным в поле \"Доп.операнд\""},
    {"cbSmooth", "N", "Вариант сглаживания данных"},
    {"btDoSmooth", nullptr, "Сгладить/преобразовать график заданной функцией"},
    {"edNInterval", "100", "Число интервалов сглаживания"},
    {"btHistGra", nullptr, "Построить усредн.график по задан.числу интервалов, в кажд.интервал попадает равное число точек"},
    {"btInvertIndex", "-xy", "Отразить данные графика заркально (x/y[1]<->x/y[n])"},
    {"btNormolize", "n", "Преобразовать график к масштабу [0..1] (нормализовать)"},
    {"cbAutoDel", "Auto Del", "Автоматически удалять текущий график при образовании производного"},
    {"btLineX", "- x", "нарисовать линию вдоль оси X"},
    {"btLineY", "| y", "нарисовать линию вдоль оси Y"},
    {"btClipBrdSrc", "C", "Использовать данные из ClipBoard для рисования H/V lines "},
    {"btNewGraf", nullptr, "Нарисовать еще один график"},
    {"edXCol", "1", "Номер колонки X нового графика"},
    {"edYCol", "2", "Номер колонки Y нового графика"},
    {"btGraHist", nullptr, "Построить гистограмму по данным X текущего графика"},
    {"btPicStat", "R", "Рассчитать статистику по текущему графику"},
    {"btPrint", "P", "Вывести текущий график в таблицу"},
    {"btOXReport", "O", "Вывести список масштабов в текстовый редактор"},
    {"btPLOTTERReport", "?", "Полный отчёт графической подсистемы"},
    {"btOpenGraphTunes", nullptr, "Открыть закладку подробных данных о графике"},
    {"btGIF", ">", "Создать gif файл"},
};

// (as built, before the tool's show writes the style number and, with the picture shown, the
// show button's on/off hint)
TEST_F(PicToolControls, EachControlShowsItsDesignValueAndHint) {
  T->BuildWidgets();
  int checked = 0;
  for (const TRow& R : kRows) {
    // Adds the control's name to each failure in this pass, since the same few checks serve the
    // whole table.
    SCOPED_TRACE(R.Name);
    QWidget* C = T->Control(R.Name);
    // Fatal because the checks below use the pointer. It ends the whole test, so rows after a
    // missing control are not looked at, whereas a wrong text or hint lets the loop go on.
    ASSERT_NE(C, nullptr);
    if (R.Design) {
      EXPECT_EQ(Shown(C), QString::fromUtf8(R.Design));
    }
    if (R.Hint) {
      EXPECT_EQ(C->toolTip(), QString::fromUtf8(R.Hint));
    }
    // the model reads the same design value as the window shows
    if (R.Design && !qobject_cast<QAbstractButton*>(C) && !qobject_cast<QLabel*>(C)) {
      // The model keeps its text in code page 1251 and the table is UTF-8, hence the conversion.
      // Buttons and labels are left out by the condition above, and so are check boxes such as
      // cbZoomX, because QCheckBox is a QAbstractButton.
      EXPECT_EQ(QString::fromStdString(platform::Cp1251ToUtf8(T->Model.Get(R.Name))),
                QString::fromUtf8(R.Design));
    }
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(std::size(kRows)));
  // the mouse's world coordinates can be typed (they feed "v", "+" and "| y")
  for (const char* N : {"edMouseWX", "edMouseWY"}) EXPECT_FALSE(Edit(N)->isReadOnly()) << N;
  // the hold toggle: a red, bold, struck-out "K", up at design
  auto* K = qobject_cast<QToolButton*>(T->Control("btMouseHold"));
  ASSERT_TRUE(K);
  EXPECT_TRUE(K->isCheckable());
  EXPECT_FALSE(K->isChecked());
  EXPECT_TRUE(K->font().bold());
  EXPECT_TRUE(K->font().strikeOut());
  // grab renders the widget into a pixmap even though the tool has not been shown in this test.
  const QImage Img = K->grab().toImage();
  int red = 0;
  for (int y = 0; y < Img.height(); ++y)
    for (int x = 0; x < Img.width(); ++x) {
      const QRgb c = Img.pixel(x, y);
      // The condition adds 0 or 1. A pixel of (200, 20, 20) counts, while white (255, 255, 255)
      // fails on green and blue, and so does any grey, so neither background nor a black caption
      // can pass for red.
      red += qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90;
    }
  EXPECT_GT(red, 5) << "the K is drawn red";
}

// Ctrl and a click on the picture press "K"; while it is down the mouse's world coordinates stay
// as they were; another Ctrl-click releases it and the coordinates follow the mouse again.
TEST_F(PicToolControls, TheRedKHoldsTheMouseWorldCoordinates) {
  ASSERT_TRUE(PlotModelDemo(*P, ModelDir));
  // With the timer stopped no timed blinking runs between the steps, so what changes comes from
  // the test's own events.
  W->BlinkTimer.stop();
  T->show();
  P->PlayOnce();
  // Delivers the events still queued by the show and the plotting before pixel positions are
  // worked out.
  QApplication::processEvents();
  // a graph highlighted (current, no active point)
  const TPointRe Q = Pix(5, 30);
  // One pixel right and three below the point, about 3.2 pixels away: near enough to make graph 5
  // current, yet not to activate the point, as the two checks below confirm.
  focused::Click(W.get(), Qt::LeftButton, {}, At(TPointRe{Q.X + 1, Q.Y + 3}));
  ASSERT_EQ(P->k, 5);
  ASSERT_FALSE(P->Graph(5)->IAUsed);
  auto* K = qobject_cast<QToolButton*>(T->Control("btMouseHold"));
  QLineEdit* WX = Edit("edMouseWX");
  Move(QPoint(300, 300));
  const QString free1 = WX->text();
  // Only the horizontal position changes, from 300 to 500, so a differing world X can come from
  // nothing but the move.
  Move(QPoint(500, 300));
  EXPECT_NE(WX->text(), free1) << "without K the world X follows the mouse";

  focused::Click(W.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(400, 300));
  ASSERT_TRUE(K->isChecked());
  EXPECT_EQ(T->Model.Get("btMouseHold"), "1");
  // Read after the Ctrl-click, not before it, so the baseline is whatever the click itself left in
  // the edit.
  const QString held = WX->text();
  Move(QPoint(650, 320));
  Move(QPoint(700, 340));
  EXPECT_EQ(WX->text(), held) << "with K down the world X stays";

  // (the window beside the tool, the K's hint shown, for a look at the screen)
  T->move(W->frameGeometry().right() + 10, W->y());
  QToolTip::showText(K->mapToGlobal(K->rect().center()), K->toolTip(), K);
  Shot("pictool_K_down");
  QToolTip::hideText();

  focused::Click(W.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(400, 300));
  EXPECT_FALSE(K->isChecked());
  // The pointer goes to 200, well away from the click at 400, so a released hold must give a world
  // X other than the held one.
  Move(QPoint(200, 300));
  EXPECT_NE(WX->text(), held);
}

// The active point moved to typed world coordinates with "v"; a word that is no number is
// refused with the tool's message and the edit takes the focus.
TEST_F(PicToolControls, TypedWorldCoordinatesMoveTheActivePoint) {
  ASSERT_TRUE(PlotModelDemo(*P, ModelDir));
  W->BlinkTimer.stop();
  T->show();
  P->PlayOnce();
  QApplication::processEvents();
  const TPointRe Q = Pix(5, 30);
  focused::Click(W.get(), Qt::LeftButton, {}, At(TPointRe{Q.X + 1, Q.Y + 3}));
  // The first click made graph 5 current; this second one, on the point itself, makes point 30
  // active, which "v" needs in order to have something to move.
  focused::Click(W.get(), Qt::LeftButton, {}, At(Q));
  ASSERT_TRUE(P->Graph(5)->IAUsed);
  ASSERT_EQ(P->Graph(5)->IA, 30);
  // Both values are taken before the point moves. X is kept and Y raised by 0.125, so the later
  // check of AY alone shows whether the move took place.
  const double x = P->Graph(5)->AX[30], y = P->Graph(5)->AY[30] + 0.125;
  // Focus and typed keys go to the active window, and the clicks before this were on the picture.
  T->activateWindow();
  for (const auto& [Name, v] : {std::pair{"edMouseWX", x}, std::pair{"edMouseWY", y}}) {
    QLineEdit* E = Edit(Name);
    E->setFocus();
    // With the old text selected, the typed number replaces it instead of being added to it.
    E->selectAll();
    focused::Keys(E, QString::fromStdString(ShortSt(9, v)));
  }
  focused::Click(T->Control("btSetPoint"), Qt::LeftButton);
  // The value passed through text, so small rounding is allowed. For y = 2 the tolerance is
  // 2.001e-6, far below the 0.125 shift, so a point that stayed put would fail; the 1e-9 keeps
  // some room when y is 0.
  EXPECT_NEAR(P->Graph(5)->AY[30], y, 1e-6 * std::fabs(y) + 1e-9);
  EXPECT_TRUE(Warns.empty());

  QLineEdit* E = Edit("edMouseWY");
  E->setFocus();
  E->selectAll();
  focused::Keys(E, "abc");
  // The check for no warnings above does not stop the test, so the list is emptied to make the
  // count below cover this press alone.
  Warns.clear();
  focused::Click(T->Control("btSetPoint"), Qt::LeftButton);
  // Fatal because the next line reads the first entry.
  ASSERT_EQ(Warns.size(), 1u);
  EXPECT_EQ(platform::Cp1251ToUtf8(Warns[0]), "В поле WY не число!");
  // Asked of the tool window, not the application, so the answer is the widget holding focus
  // within the tool even if the window system has made another window active.
  EXPECT_EQ(T->focusWidget(), E) << "the tool's focus on the edit that is no number";
}

}  // namespace
