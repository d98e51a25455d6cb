// The window tests' input helper (tests/support/FocusedInput.h): keys typed into an edit of a
// window that another window had taken reach the edit with the focus on it, so that a handler
// acting only for the field with the focus acts; a control whose window is not shown is refused
// with what holds the focus.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "support/FocusedInput.h"
#include "support/QtTestApp.h"

namespace {

// The application stands before the windows are made.
struct TAppFirst {
  TAppFirst() { testsupport::QtTestApp(); }
};

struct TTwoWindows : TAppFirst {
  QWidget first, second;
  QLineEdit* typed = new QLineEdit(&first);
  QLineEdit* partner = new QLineEdit(&first);
  QPushButton* button = new QPushButton("go", &first);
  QLineEdit* other = new QLineEdit(&second);
  std::string echo;  // what the partner was given, as the calculator's fields do
  int clicks = 0;
  TTwoWindows() {
    auto* l = new QVBoxLayout(&first);
    l->addWidget(typed);
    l->addWidget(partner);
    l->addWidget(button);
    QObject::connect(typed, &QLineEdit::textChanged, [this](const QString& T) {
      if (QApplication::focusWidget() == typed) echo = T.toStdString();
    });
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    first.setGeometry(0, 0, 200, 120);
    second.setGeometry(0, 0, 200, 120);  // over the first one
    first.show();
    second.show();
    (void)QTest::qWaitForWindowExposed(&second);
    TakeSecond();
  }
  // The second window made active, its edit focused (as another journey leaves it).
  void TakeSecond() {
    second.activateWindow();
    other->setFocus();
    for (int i = 0; i < 2000 && QApplication::focusWidget() != other; ++i) QTest::qWait(5);
    ASSERT_EQ(QApplication::focusWidget(), other);
  }
};

TEST(FocusedInput, KeysAndClicksReachTheirControlWhileAnotherWindowHadTheFocus) {
  TTwoWindows w;
  // the second window holds the focus; the first one takes it back for its edit
  EXPECT_TRUE(focused::Keys(w.typed, "12.5"));
  EXPECT_EQ(w.typed->text().toStdString(), "12.5");
  EXPECT_EQ(w.echo, "12.5");  // the handler saw the focus on its field for every key
  EXPECT_EQ(QApplication::activeWindow(), &w.first);
  EXPECT_EQ(w.other->text().toStdString(), "");

  w.TakeSecond();
  EXPECT_TRUE(focused::Key(w.typed, Qt::Key_Backspace));
  EXPECT_EQ(w.echo, "12.");
  EXPECT_TRUE(focused::KeyToWindow(&w.first, Qt::Key_Backspace));  // where the focus is
  EXPECT_EQ(w.echo, "12");

  w.TakeSecond();
  EXPECT_TRUE(focused::Click(w.button));
  EXPECT_EQ(w.clicks, 1);
  EXPECT_EQ(QApplication::activeWindow(), &w.first);
}

TEST(FocusedInput, AControlOutOfReachFailsTheTestWithWhatHoldsTheFocus) {
  TTwoWindows w;
  w.first.hide();
  EXPECT_NONFATAL_FAILURE(
      {
        if (focused::Keys(w.typed, "1")) ADD_FAILURE() << "typed into a hidden window";
      },
      "is not shown: the active window is QWidget");
  EXPECT_EQ(w.typed->text().toStdString(), "");
  EXPECT_NONFATAL_FAILURE(
      {
        if (focused::Focus(nullptr)) ADD_FAILURE() << "focused nothing";
      },
      "no widget to give the input to");
}

}  // namespace
