/*
 * Files warnings under their text with the numbers masked, so that repeats differing only in
 * values merge. Add counts a warning under its kind and, when a pixel is given, under that pixel
 * too; order_ notes the first sight of either. Flush walks order_, tells a kind's pixel warnings
 * either pixel by pixel or in one message, then empties the object. TScope gathers warnings in its
 * own job and passes them to Add only when destroyed, so Flush sees them only after the scope
 * ends.
 */
#include "scans/cvWarnGroups.h"

#include <cctype>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"

std::string TWarnGroups::Kind(const std::string& Text) {
  std::string k;
  k.reserve(Text.size());
  auto digit = [&](size_t i) {
    return i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i]));
  };
  for (size_t i = 0; i < Text.size();) {
    const char c = Text[i];
    // A sign or point opens a number only right before a digit: "-5" gives "#", "a-b" stays as it
    // is, and "1-2" gives "##".
    const bool start = digit(i) || ((c == '-' || c == '+' || c == '.') && digit(i + 1));
    if (!start) {
      k += c;
      ++i;
      continue;
    }
    ++i;
    while (i < Text.size()) {
      const char d = Text[i];
      if (digit(i) || d == '.') {
        ++i;
      } else if ((d == 'e' || d == 'E') && digit(i + 1)) {
        // Only the "e" is stepped over here; its digit is taken on the next pass. In "1.5e-3" the
        // branch below skips "e-", so one "#" results.
        i += 1;
      } else if ((d == 'e' || d == 'E') && i + 1 < Text.size() &&
                 (Text[i + 1] == '-' || Text[i + 1] == '+') && digit(i + 2)) {
        i += 2;
      } else {
        break;
      }
    }
    k += '#';
  }
  return k;
}

std::string TWarnGroups::PixelName(int32_t IX, int32_t IY) {
  return "iX=" + IntStr(IX) + " iY=" + IntStr(IY);
}

std::string TWarnGroups::PixelList(const std::vector<std::pair<int32_t, int32_t>>& Pixels,
                                   size_t Max) {
  std::string t;
  for (size_t i = 0; i < Pixels.size() && i < Max; ++i)
    t += (i ? ", " : "") + PixelName(Pixels[i].first, Pixels[i].second);
  if (Pixels.size() > Max) t += " ... (+" + I64Str(static_cast<int64_t>(Pixels.size() - Max)) + ")";
  return t;
}

void TWarnGroups::Add(const std::string& Text, int32_t Times, int32_t IX, int32_t IY) {
  const std::string key = Kind(Text);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    order_.push_back({false, key, {}});
    it = entries_.emplace(key, TEntry{Text, 0, {}, {}, 0}).first;
  }
  TEntry& e = it->second;
  e.Count += Times;
  total_ += Times;
  if (IX < 0) {
    // Kept apart from Text, which may come from a warning given with a pixel.
    if (e.Loose == 0) e.LooseText = Text;
    e.Loose += Times;
    return;
  }
  const TPixel px{IX, IY};
  e.Pixels[px] += Times;
  auto p = pixels_.find(px);
  if (p == pixels_.end()) {
    order_.push_back({true, {}, px});
    p = pixels_.emplace(px, TPixelEntry{}).first;
  }
  // emplace succeeds only the first time a kind is met at this pixel, so Kinds holds no
  // duplicates.
  if (p->second.First.emplace(key, Text).second) p->second.Kinds.push_back(key);
}

namespace {

// Whether Text holds the pixel name Name as a whole ("iX=1 iY=7" is not in "iX=1 iY=76").
bool Names(const std::string& Text, const std::string& Name) {
  for (size_t at = Text.find(Name); at != std::string::npos; at = Text.find(Name, at + 1)) {
    const size_t end = at + Name.size();
    if (end >= Text.size() || !std::isdigit(static_cast<unsigned char>(Text[end]))) return true;
  }
  return false;
}

}  // namespace

void TWarnGroups::Flush() {
  const std::string times = "\r\n(раз: "_cp;
  // a kind met at a few pixels is shown with each of them, one met at many once as a kind
  auto byPixel = [&](const TEntry& E) {
    return !E.Pixels.empty() && E.Pixels.size() <= kPixelsShown;
  };
  for (const TItem& item : order_) {
    if (!item.IsPixel) {
      const TEntry& e = entries_[item.Kind];
      if (!byPixel(e)) {
        std::string t = e.Text + (e.Count > 1 ? times + I64Str(e.Count) + ")" : "");
        if (!e.Pixels.empty())
          t += "\r\n(пикселов: "_cp + I64Str(static_cast<int64_t>(e.Pixels.size())) + ")";
        WARNAbs(t);
      } else if (e.Loose > 0) {
        // The kind's pixel warnings come out at their pixel items, so only the loose ones are told
        // here.
        WARNAbs(e.Loose > 1 ? e.LooseText + times + I64Str(e.Loose) + ")" : e.LooseText);
      }
      continue;
    }
    // one pixel: its first text (naming it) and how many warnings it gave
    const TPixel px = item.Px;
    const std::string key = PixelName(px.first, px.second);
    const TPixelEntry& pe = pixels_[px];
    std::string text;
    int64_t count = 0;
    int kinds = 0;
    for (const std::string& k : pe.Kinds) {
      const TEntry& e = entries_[k];
      // Kinds met at more than kPixelsShown pixels are already counted in their own message.
      if (!byPixel(e)) continue;
      if (text.empty()) text = pe.First.at(k);
      count += e.Pixels.at(px);
      ++kinds;
    }
    if (text.empty()) continue;
    // Cutting "iX" off the key lets a text with "ix=2 iY=39" also pass as naming its pixel.
    if (!Names(text, key) && !Names(text, "ix" + key.substr(2))) text += "\r\n" + key;
    // With several kinds the number is their sum: 2 of one and 3 of another give 5.
    if (count > 1)
      text += kinds > 1 ? "\r\n(предупреждений: "_cp + I64Str(count) + ")" : times + I64Str(count) + ")";
    WARNAbs(text);
  }
  order_.clear();
  entries_.clear();
  pixels_.clear();
  total_ = 0;
}

TWarnGroups::TScope::TScope(TWarnGroups* Groups, int32_t IX, int32_t IY)
    : groups_(Groups), ix_(IX), iy_(IY) {
  if (!groups_) return;
  job_ = std::make_unique<TJob>("warnings");
  scope_ = std::make_unique<TJobScope>(*job_);
}

TWarnGroups::TScope::~TScope() {
  if (!groups_) return;
  // Routing ends first, while the job that scope_ was built on still exists.
  scope_.reset();
  for (const TJob::TWarning& w : job_->TakeWarnings()) groups_->Add(w.Text, w.Count, ix_, iy_);
}
