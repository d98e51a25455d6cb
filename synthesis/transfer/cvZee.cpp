/*
 * Looks up a line's effective Landé factor and, separately, words the reason for a zero result.
 */
#include "synthesis/transfer/cvZee.h"

#include "foundation/cvLit.h"
#include "linedata/cvLDServices.h"
#include "linedata/cvLIDA.h"
#include "linedata/cvLLIDA.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"

double LineGEff(const std::string& Id) {
  TLLIDA* list = LLIDA;
  TLIDA* line = list ? list->GetAtLine(Id) : nullptr;
  if (!line) return 0;
  ZeeSetLine(*line);
  TVARIATOR* v = VariCtx().VARI;
  const std::string zee = v ? v->GetSDef("#ZEE", "0") : std::string("0");
  // Must follow ZeeSetLine and precede GetGEff, so that the text given by hand overrides the
  // pattern from the levels.
  if (zee != "0") line->Zee.SetByHand(zee);
  return line->Zee.GetGEff();
}

std::string LineGEffMissing(const std::string& Id) {
  const TLLIDA* list = LLIDA;
  if (!list || list->Count() == 0)
    return "список линий пуст: фактор Ланде линии <"_cp + Id + "> не известен"_cp;
  if (!list->GetAtLine(Id))
    return "линии <"_cp + Id + "> нет в списке линий: её фактор Ланде не известен"_cp;
  // Reached by elimination: the factor itself is not checked, so call this only after LineGEff
  // returned 0.
  return "у линии <"_cp + Id + "> нет фактора Ланде"_cp;
}
