/*
 * Carries calls from the application frame to providers installed at run time, and holds maker
 * pairs and start-up steps for others to fill. The links, pairs and step list are static locals
 * built on first use, so start-up code can install into them whatever the order of static
 * construction. EnterFile and MemoTestAdd wrap their call in a closure and give it to
 * OnWindowThread, which decides when and whether it runs.
 */
#include "app/AppLinks.h"

#include "foundation/cvJob.h"
#include "foundation/cvLink.h"
#include "foundation/cvSayer.h"
#include "platform/MsgBox.h"

TLUNNO* LUNNO = nullptr;

namespace applinks {

std::string NotAvailableText(const std::string& Name) { return cvlink::NotAvailableText(Name); }

void NotAvailable(const std::string& Name) { cvlink::NotAvailable(Name); }

namespace {
TLink<void(const std::string&, const std::string&, int32_t, int32_t)>& EnterFileLink() {
  static TLink<void(const std::string&, const std::string&, int32_t, int32_t)> link{
      "TcvEd.EnterFile"};
  return link;
}
TLink<void(const std::string&)>& MemoTestAddLink() {
  static TLink<void(const std::string&)> link{"MemoTestAdd"};
  return link;
}
}  // namespace

TEnterFileHook& EnterFileHook() { return EnterFileLink().Provider(); }

void OnWindowThread(std::function<void()> Action) {
  // The job is asked first, so an action raised inside a job is handed over even when that job
  // runs on the window's thread.
  if (TJob* J = CurrentJob()) {
    J->AtWindow(std::move(Action));
  } else if (platform::OnGuiThread()) {
    Action();
  } else if (Sayer) {
    // a thread that is neither the window's nor a job's shows nothing
    Sayer->WriteLine("OnWindowThread: dropped from a worker thread");
  }
}

void EnterFile(const std::string& ErrText, const std::string& FileName, int32_t LineNo,
               int32_t Pos) {
  // inside a job the error ends the job (its report says it); the file opens after it
  OnWindowThread([ErrText, FileName, LineNo, Pos] {
    // The arguments are captured by value because this may run after EnterFile has returned and
    // the caller's strings are gone.
    EnterFileLink()(ErrText, FileName, LineNo, Pos);
  });
}

TMemoTestAddHook& MemoTestAddHook() { return MemoTestAddLink().Provider(); }

void MemoTestAdd(const std::string& Text) {
  OnWindowThread([Text] { MemoTestAddLink()(Text); });
}

std::vector<TInitStep>& InitFrameSteps() {
  static std::vector<TInitStep> steps;
  return steps;
}

TObjectLink& LVARILink() {
  static TObjectLink link;
  return link;
}
TObjectLink& LUNNOLink() {
  static TObjectLink link;
  return link;
}
TObjectLink& LLIDALink() {
  static TObjectLink link;
  return link;
}
TObjectLink& LILastLink() {
  static TObjectLink link;
  return link;
}
TObjectLink& VARIWHMLink() {
  static TObjectLink link;
  return link;
}

void ResetAll() {
  EnterFileHook() = nullptr;
  MemoTestAddHook() = nullptr;
  InitFrameSteps().clear();
  // Only the makers are emptied; an object that LUNNO already points to is neither freed nor
  // forgotten.
  LVARILink() = LUNNOLink() = LLIDALink() = LILastLink() = VARIWHMLink() = TObjectLink{};
}

}  // namespace applinks
