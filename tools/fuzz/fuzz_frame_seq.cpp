// libFuzzer target of the frame-sequence descriptions: the input's lines read as "#SG" directive
// lines and as a description file, then every plot drawn (its viewport set) from an empty profile list on a 600 x 400 page.
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "platform/Canvas.h"
#include "plotting/cvGRAD.h"
#include "synthesis/pictures/cvCora.h"
#include "synthesis/profiles/cvLUnno.h"

namespace {
std::string gDir;
platform::TBitmap* gBm = nullptr;
TGRAF* gG = nullptr;

// Every plot drawn from an empty profile list: its viewport set, then "no profile".
void Views(TCORA& C) {
  TLUNNO none;
  for (const auto& frame : C.LKadr)
    for (const auto& p : frame) C.DrawOne(*p, none, *gG);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
  gDir = fuzzsup::Folder("cora");
  gBm = new platform::TBitmap(600, 400);
  gG = new TGRAF();
  fuzzsup::Seed(*Argc, *Argv, "seed1.txt",
                "#SG_HEAD 2 100 $FFFFFF 8\n#SG_NAMES q1.1 q2.1\n#SG_VWX 2 1 50 100 0 0\n"
                "#SG_WV 240 100\n#SG O 1 1 RI #VWX 1\n#SG S 1 1 2 1 RV 5 mA #VWO 50 100 0 50 #K 2\n");
  fuzzsup::Seed(*Argc, *Argv, "seed2.txt",
                "1 2 M 100 $FFFFFF 8\nO q.1 1 RI 0 10 90 10 90 240 100 1 1\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  gG->INIGDev("Screen", 158.75, 105.8, 600, 400);
  gG->Canvas = gG->TargetCanvas = &gBm->Canvas();
  try {
    TCORA c;
    c.ReadDescrLines(lines, "fuzz.txt");
    Views(c);
  } catch (const std::exception&) {
  }
  const std::string file = gDir + "/in.txt";
  fuzzsup::WriteFile(file, text);
  try {
    TCORA c;
    c.ReadFile(file);
    Views(c);
  } catch (const std::exception&) {
  }
  for (const std::string& l : lines)
    if (auto p = TOneProf::TryParse(l)) {
      TCORA c;
      TLUNNO none;
      c.DrawOne(*p, none, *gG);
    }
  return 0;
}
