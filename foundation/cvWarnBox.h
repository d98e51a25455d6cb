// A message box for computing code that warns the user: outside a job the platform's box with OK
// only; inside a job (`CurrentJob`) the text goes to the job's report through WARNAbs and no box
// opens. The string units' error handler and warning channel (`StrErrBoxPos`, `CvStrBox`) and
// the colour reduction report through it.
#pragma once
#include <string>

void WarnBox(const std::string& Text, const std::string& Caption);

// A warning the user was shown already and that stands again (a picture's replay raising it
// anew): logged and hooked, never a box. Inside a job it is the job's warning, as WARNAbs.
void WARNLogged(const std::string& Text);

// A sieve of the calling thread's warnings outside jobs (WARNAbs, and WARN while warnings are
// on): a text it says was told already goes to the log and the hook, as WARNLogged, never to a
// box. Installed on the thread by TWarnSieveScope.
class TWarnSieve {
 public:
  virtual ~TWarnSieve() = default;
  // True when Text was told the user already; a text not told is taken as told now.
  virtual bool Told(const std::string& Text) = 0;
};

class TWarnSieveScope {
 public:
  explicit TWarnSieveScope(TWarnSieve* S);
  ~TWarnSieveScope();
  TWarnSieveScope(const TWarnSieveScope&) = delete;
  TWarnSieveScope& operator=(const TWarnSieveScope&) = delete;

 private:
  TWarnSieve* Was_;
};
