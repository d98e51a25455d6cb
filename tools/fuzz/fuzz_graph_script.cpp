// libFuzzer target of the graphics-script player: the input is the body of a GRAPH script played
// on a 600 x 400 bitmap page (reader errors are the script's; nothing may crash, overflow or hang).
// An input may be a whole script file ("[CVCTRL]" first) and may carry a data file after a line
// "@@@@": the script names it as $FZDATA (the 5-line d.txt when there is none).
#include <cstdint>
#include <exception>
#include <string>

#include "FuzzFolder.h"
#include "foundation/cvStrList.h"
#include "platform/Canvas.h"
#include "plotting/cvGPlayer.h"
#include "plotting/cvGRAD.h"

namespace {
std::string gDir;
platform::TBitmap* gBm = nullptr;
TGRAF* gG = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
  gDir = fuzzsup::Folder("graph");
  fuzzsup::WriteFile(gDir + "/d.txt", "x y\n1 10\n2 20\n3 30\n4 25\n");
  gBm = new platform::TBitmap(600, 400);
  gG = new TGRAF();
  const std::string seed = "#PATH " + gDir + "\n#FILE d.txt\n#VIEW % 10 90 10 90\n"
                           "#WIND 0 5 0 40\n#GRAFIK t\n1 4\n1 N\n2 N\n12 1 o 2\n#DRAW\n"
                           "#GRID 0 5 1 0 40 10 3 + 1\n#STRPOS C U 1\n#STRW 2 30 text\n";
  fuzzsup::Seed(*Argc, *Argv, "seed1.grf", seed);
  fuzzsup::Seed(*Argc, *Argv, "seed2.grf",
                "#FILE " + gDir + "/d.txt\n#OX 1 N 0 5\n#OY 2 L 1 100 #MARK=x #RMARK=3\n"
                "#VIEW M 10 100 10 80\n#GRMARK 2 0 o 5\n#DRAW\n");
  // counts from the script far past the 5-line data file
  fuzzsup::Seed(*Argc, *Argv, "seed3.grf",
                "#FILE " + gDir + "/d.txt\n#GRAFIK t\n2147483647 1\n1 N\n2 N\n12 1 o 2\n");
  fuzzsup::Seed(*Argc, *Argv, "seed4.grf",
                "#FILE " + gDir + "/d.txt\n#OX 1\n#OY 2\n#GRA 0 2147483647\n#DRAW\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string file = gDir + "/in.grf";
  std::string script(reinterpret_cast<const char*>(Data), Size);
  std::string data = gDir + "/d.txt";
  if (const size_t at = script.find("\n@@@@\n"); at != std::string::npos) {
    data = gDir + "/fz.txt";
    fuzzsup::WriteFile(data, script.substr(at + 6));
    script.resize(at + 1);
  }
  fuzzsup::WriteFile(file, script.rfind("[CVCTRL]", 0) == 0 ? script : "[CVCTRL]\nGRAPH\n" + script);
  TStringList vars;
  vars.Add("FZDATA " + data);
  TGPlayer p;
  p.SetGraf(gG);
  gG->INIGDev("Screen", 158.75, 105.8, 600, 400);
  gG->Canvas = gG->TargetCanvas = &gBm->Canvas();
  try {
    p.PlayFile(file, &vars);
  } catch (const std::exception&) {
  }
  return 0;
}
