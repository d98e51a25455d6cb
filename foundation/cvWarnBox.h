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
