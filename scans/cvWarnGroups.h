// Warnings of a long run gathered and handed over once after it. Texts that differ only in their
// numbers (a pixel's position, a value) are one kind. A warning given with its pixel (iX, iY as the
// FITS tab counts them, from 0) is shown once per pixel: the pixel's first text, naming the pixel,
// and how many warnings it gave; a kind met at more than kPixelsShown pixels is shown once as a
// kind (its first text, the count and the number of pixels). A scope routes the calling thread's
// warnings into the groups while it lives.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TJob;
class TJobScope;

class TWarnGroups {
 public:
  static constexpr size_t kPixelsShown = 4;
  // IX, IY: the pixel the text is about (-1: none).
  void Add(const std::string& Text, int32_t Times = 1, int32_t IX = -1, int32_t IY = -1);
  // Every kind and pixel through WARNAbs in the order first seen ("(раз: N)" added when it came
  // N > 1 times); empties.
  void Flush();
  bool Empty() const { return order_.empty(); }
  // Occurrences of all kinds.
  int64_t Total() const { return total_; }
  // The kind of a text: every number in it replaced by "#".
  static std::string Kind(const std::string& Text);
  // "iX=2 iY=39".
  static std::string PixelName(int32_t IX, int32_t IY);
  // "iX=2 iY=39, iX=21 iY=4": the first Max pixels named, then how many more.
  static std::string PixelList(const std::vector<std::pair<int32_t, int32_t>>& Pixels,
                               size_t Max = 20);

  // While it lives, the calling thread's warnings go into Groups (null: nothing is routed), as
  // warnings about the pixel (IX, IY) when IX >= 0.
  class TScope {
   public:
    explicit TScope(TWarnGroups* Groups, int32_t IX = -1, int32_t IY = -1);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TWarnGroups* groups_;
    int32_t ix_, iy_;
    std::unique_ptr<TJob> job_;
    std::unique_ptr<TJobScope> scope_;
  };

 private:
  using TPixel = std::pair<int32_t, int32_t>;
  struct TEntry {
    std::string Text;
    int64_t Count = 0;
    std::map<TPixel, int64_t> Pixels;  // per pixel: its count of this kind
    std::string LooseText;             // the first text given without a pixel
    int64_t Loose = 0;                 // and their count
  };
  struct TPixelEntry {
    std::vector<std::string> Kinds;  // in the order first seen
    std::map<std::string, std::string> First;  // per kind: its first text at this pixel
  };
  // the order first seen: a kind, or a pixel
  struct TItem {
    bool IsPixel = false;
    std::string Kind;
    TPixel Px;
  };
  std::vector<TItem> order_;
  std::map<std::string, TEntry> entries_;
  std::map<TPixel, TPixelEntry> pixels_;
  int64_t total_ = 0;
};
