// The message hook on the Qt event loop, offscreen: QTest keys and mouse clicks reach the hook
// as virtual-key codes and message records, handled keys never reach the widget, an event passed
// on to a parent is seen once, posted messages run from the event loop, and the editor's own
// memo keeps its keys without the hook repeating them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/cvHook.h"
#include "app/cvKeyb.h"
#include "app/qt/QtAppHook.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvSys.h"
#include "foundation/cvTunes.h"
#include "platform/MsgBox.h"
#include "platform/SysInfo.h"
#include "platform/qt/QtMemo.h"
#include "support/FocusedInput.h"
#include "support/TestSupport.h"
#include "support/QtTestApp.h"

namespace {

// Tests run against one set of process-wide state: App with its keyboard object, HookKeyState(),
// the registered page inputs, the main window link and the platform layout. The fixture puts that
// state in a known condition, shows a form with a focused key recorder, and installs the hook
// last. Input then goes to real widgets, and each result is read from App, from the fake window's
// log and texts, or from the widget itself. A key missing from the recorder was consumed by the
// hook; one found there was passed on.
QApplication* QtApp() { return testsupport::QtTestApp(); }

// A widget that records the keys it receives.
class KeyRecorder : public QWidget {
 public:
  explicit KeyRecorder(QWidget* Parent = nullptr) : QWidget(Parent) {
    setFocusPolicy(Qt::StrongFocus);
  }
  std::vector<int> keys;

 protected:
  // The base handler is not called, so the event stays accepted and Qt does not offer it to the
  // parent; each delivery adds one entry.
  void keyPressEvent(QKeyEvent* E) override { keys.push_back(E->key()); }
};

// Stands in for the main window: page says which tab is active, and requests are logged in order
// instead of carried out. FocusedName and ControlText are not overridden here, so they still
// answer from the real widgets of the form.
class Window : public QtFormLink, public TGIFTabLink {
 public:
  explicit Window(QWidget* Form) : QtFormLink(Form) {}
  std::string ActivePageName() override { return page; }
  void ShowPage(const std::string& Name) override { calls.push_back("ShowPage " + Name); }
  void FocusControl(const std::string& Name) override { calls.push_back("Focus " + Name); }
  void DbgWheelUp() override { calls.push_back("DbgWheelUp"); }
  void DbgWheelDown() override { calls.push_back("DbgWheelDown"); }
  bool PointInPanelGIF() override { return page == "TabGIF"; }
  void SetControlText(const std::string& Name, const std::string& Text) override {
    texts[Name] = Text;
  }
  std::string page;
  std::vector<std::string> calls;
  std::map<std::string, std::string> texts;
};

class AppHookQt : public ::testing::Test {
 protected:
  // Runs before the fixture object is constructed; its QWidget member needs an existing
  // QApplication.
  static void SetUpTestSuite() { QtApp(); }
  void SetUp() override {
    ResetSayerForTests();
    ResetAppForTests();
    App->Keyb = std::make_unique<TcvKeyb>();
    // Buttons and keys left down by an earlier test would otherwise count as held in this one.
    HookKeyState() = THookKeyState{};
    platform::LoadKeyboardLayout("00000409");
    form.setObjectName("Corvesta");
    form.resize(400, 300);
    rec = new KeyRecorder(&form);
    rec->setObjectName("edFile");
    rec->setGeometry(10, 10, 100, 30);
    form.show();
    // Focus takes effect only in the active window, so the form is activated before the recorder
    // asks for it.
    QApplication::setActiveWindow(&form);
    rec->setFocus();
    SetMainWindowLink(&win);
    RegisterPageInput("TabGraf", GrafPageInput());
    RegisterPageInput("TabGIF", GIFPageInput(win));
    ASSERT_NE(InstallQtAppHook(), nullptr);
  }
  // The GIF input and the link both refer to win, which is destroyed after this method, so the
  // hook goes first and then everything that could reach win.
  void TearDown() override {
    RemoveQtAppHook();
    ClearPageInputs();
    SetMainWindowLink(nullptr);
    platform::LoadKeyboardLayout("00000409");
    ResetSayerForTests();
  }

  // Must stay declared before win, which takes its address; it also owns rec as a child widget.
  QWidget form;
  KeyRecorder* rec = nullptr;
  Window win{&form};
};

TEST_F(AppHookQt, KeysReachTheHookAsVirtualKeyCodes) {
  struct Case {
    Qt::Key Key;
    uint16_t Vk;
  };
  // Letters and digits have virtual-key codes equal to their ASCII capitals and digits; the others
  // need a real translation, such as PageDown to VK_NEXT.
  const Case cases[] = {{Qt::Key_A, 'A'},          {Qt::Key_7, '7'},
                        {Qt::Key_F6, VK_F6},        {Qt::Key_Backspace, VK_BACK},
                        {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_Left, VK_LEFT},
                        {Qt::Key_Minus, VK_OEM_MINUS}};
  for (const Case& c : cases) {
    rec->keys.clear();
    focused::Key(rec, c.Key);
    EXPECT_EQ(App->Keyb->LastKey, c.Vk) << c.Key;
    EXPECT_EQ(rec->keys, std::vector<int>{c.Key}) << c.Key;  // not handled: the widget has it
  }
  EXPECT_EQ(win.ControlText("edFile"), "");
  EXPECT_EQ(win.FocusedName(), "edFile");
  // Escape: a stop request, and on the Graf tab a handled key the widget never sees.
  rec->keys.clear();
  focused::Key(rec, Qt::Key_Escape);
  EXPECT_TRUE(App->qStop);
  EXPECT_EQ(rec->keys, std::vector<int>{Qt::Key_Escape});
  win.page = "TabGraf";
  rec->keys.clear();
  focused::Key(rec, Qt::Key_Escape);
  EXPECT_TRUE(rec->keys.empty());
  // Exactly two entries: the first Escape, sent while page was empty, added none.
  EXPECT_EQ(win.calls, (std::vector<std::string>{"ShowPage TabEd", "Focus MemoEd"}));
}

TEST_F(AppHookQt, KeyPassedOnToTheParentIsSeenOnce) {
  auto* child = new QWidget(rec);
  child->setObjectName("child");
  child->setFocusPolicy(Qt::StrongFocus);
  child->setGeometry(0, 0, 10, 10);
  child->show();
  focused::Key(child, Qt::Key_Space);
  // Space toggles the pause, so counting the event again at the parent would flip it twice and
  // leave false.
  EXPECT_TRUE(App->qPause);
  EXPECT_EQ(rec->keys, std::vector<int>{Qt::Key_Space});  // the parent got it from the child
  focused::Key(child, Qt::Key_Space);
  EXPECT_FALSE(App->qPause);
}

TEST_F(AppHookQt, CtrlAloneSwitchesTheLayout) {
  focused::Key(rec, Qt::Key_Control);
  EXPECT_EQ(App->Keyb->Layout, 'R');
  EXPECT_EQ(platform::KeyboardLayout(), 0x04190419u);
  focused::Key(rec, Qt::Key_C, Qt::ControlModifier);  // Ctrl down, C, C up, Ctrl up
  // With Ctrl already held, the helper's own Ctrl gives two presses and two releases around C;
  // neither release may count as Ctrl alone, so the layout stays 'R'.
  focused::KeyPress(rec, Qt::Key_Control);
  focused::Key(rec, Qt::Key_C, Qt::ControlModifier);
  focused::KeyRelease(rec, Qt::Key_Control);
  EXPECT_EQ(App->Keyb->Layout, 'R');
  focused::Key(rec, Qt::Key_Control);
  EXPECT_EQ(App->Keyb->Layout, 'E');
}

TEST_F(AppHookQt, MouseAndWheel) {
  win.page = "TabGIF";
  // the GIF tab takes clicks its picture receives
  auto* pict = new QWidget(&form);
  pict->setObjectName("ImageCORA");
  pict->setGeometry(150, 10, 100, 80);
  pict->show();
  focused::Click(pict, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
  const QPoint g = pict->mapToGlobal(QPoint(5, 6));
  // The label shows screen coordinates, not the widget's (5, 6), and the form's position is not
  // fixed, so the expected text is computed.
  EXPECT_EQ(win.texts["lbMouse"], std::to_string(g.x()) + ":" + std::to_string(g.y()));
  EXPECT_FALSE(HookKeyState().LButton);  // released again

  auto* dbg = new QLineEdit(&form);
  dbg->setObjectName("MemoDbg");
  dbg->show();
  dbg->setFocus();
  const QPointF at(3, 3);
  // An angle delta of 120 is one wheel notch; negative y turns towards the user, which must arrive
  // as DbgWheelDown.
  QWheelEvent down(at, dbg->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(dbg, &down);
  QWheelEvent up(at, dbg->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(dbg, &up);
  EXPECT_EQ(win.calls, (std::vector<std::string>{"DbgWheelDown", "DbgWheelUp"}));
}

TEST_F(AppHookQt, PostedMessagesRunFromTheEventLoop) {
  PostAppMessage(nullptr, WM_INPUTLANGCHANGEREQUEST, 1, 0x04190419u);
  EXPECT_EQ(App->Keyb->Layout, 'E');
  // The layout is still 'E' yet nothing is counted as waiting: the message is already with the Qt
  // event loop, and processEvents delivers it.
  EXPECT_EQ(PostedMessageCount(), 0u);
  QCoreApplication::processEvents();
  EXPECT_EQ(App->Keyb->Layout, 'R');
}

TEST_F(AppHookQt, EditorMemoKeepsItsKeysOnce) {
  platform::ScriptedMsgBoxes boxes;
  testsupport::TempDir dir;
  const auto oldCwd = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back at the end, before dir
  // goes out of scope.
  std::filesystem::current_path(dir.path());
  auto* memo = new platform::QtMemo(&form);
  memo->resize(300, 200);
  memo->show();
  memo->setFocus();
  TFiler filer;
  filer.Folder = dir.file("nohistory") + "/";
  TTunes tunes("Common", dir.file("cvtunes.ini"));
  TcvEd ed;
  // The editor gets the same keyboard object as the hook, so a layout switch made by either is
  // seen by both.
  ed.Init(nullptr, memo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          &filer, App->Keyb.get(), &tunes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ed.Writable = true;
  ed.SetInsert(true);
  // The global points at a local object, so it has to be cleared before this test returns.
  Ed = &ed;
  memo->SetLines({"abc"});
  memo->SetCaret(0, 3);
  ASSERT_EQ(win.FocusedName(), "MemoEd");

  focused::Key(memo, Qt::Key_Backspace);
  QCoreApplication::processEvents();
  // One Backspace takes one character; a repeat by the hook would leave "a".
  EXPECT_EQ(memo->Lines(), std::vector<std::string>{"ab"});
  focused::Key(memo, Qt::Key_Control);
  // A second switch by the hook would bring the layout back to 'E'.
  EXPECT_EQ(App->Keyb->Layout, 'R');
  focused::Key(memo, Qt::Key_Q);
  QCoreApplication::processEvents();
  // In layout 'R' the Q key types й, compared here as its code page 1251 byte.
  EXPECT_EQ(memo->Lines(), std::vector<std::string>{"ab" + "й"_cp});
  focused::Key(memo, Qt::Key_Space);
  EXPECT_TRUE(App->qPause);  // the hook's own part still runs

  Ed = nullptr;
  // The memo belongs to form and outlives ed, so the editor lets go of it first.
  ed.Unbind();
  std::filesystem::current_path(oldCwd);
}

}  // namespace
