// A forward call from a lower library up to code that provides it (the window, the transfer
// side, ...): the provider, once installed, or a stand-in that says clearly that the function is
// not available. The code that provides the function installs it; nothing else changes.
// Every link keeps itself in one list (cvlink::AllLinks), so the program can check at the end of
// its start-up that none is left to its stand-in.
//
//   TLink<void(const std::string&)> RunInpFile{"RunInpFile"};
//   RunInpFile("a.inp");               // the provider, or the not-available warning
//   RunInpFile.Install([](auto& f) { ... });
//
// A loud link (what the user asks for) shows its stand-in's text through WARNAbs; a quiet one
// (what the program runs by itself at start-up or on resize) notes it through WARN only; a
// silent one (optional windows and lists) does nothing without a provider.
#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace cvlink {
// Name + " - функция пока недоступна".
std::string NotAvailableText(const std::string& Name);
// Shows NotAvailableText(Name) through WARNAbs.
void NotAvailable(const std::string& Name);
// Notes NotAvailableText(Name) through WARN (shown only while warnings are on).
void NotAvailableQuiet(const std::string& Name);

// What the list of links knows of one link.
class TLinkBase {
 public:
  virtual ~TLinkBase() = default;
  virtual const std::string& Name() const = 0;
  virtual bool Provided() const = 0;
};
// Every link alive adds itself on construction and leaves on destruction.
void Register(const TLinkBase* Link);
void Unregister(const TLinkBase* Link);
struct TLinkState {
  std::string Name;
  bool Provided = false;
};
// The links alive now, in the order they were made.
std::vector<TLinkState> AllLinks();
// The names of the links alive now with no provider.
std::vector<std::string> UnprovidedLinks();
}  // namespace cvlink

enum class TLinkLoudness { Loud, Quiet, Silent };

template <class Sig>
class TLink;

template <class R, class... A>
class TLink<R(A...)> final : public cvlink::TLinkBase {
 public:
  using Function = std::function<R(A...)>;
  explicit TLink(std::string Name, TLinkLoudness Loudness = TLinkLoudness::Loud)
      : name_(std::move(Name)), loudness_(Loudness) {
    cvlink::Register(this);
  }
  TLink(const TLink& O) : name_(O.name_), loudness_(O.loudness_), provider_(O.provider_) {
    cvlink::Register(this);
  }
  TLink& operator=(const TLink&) = default;
  TLink& operator=(TLink&&) = default;
  ~TLink() override { cvlink::Unregister(this); }

  // The provider, or the stand-in (which returns a value-initialised R).
  R operator()(A... Args) const {
    if (provider_) return provider_(std::forward<A>(Args)...);
    if (loudness_ == TLinkLoudness::Loud)
      cvlink::NotAvailable(name_);
    else if (loudness_ == TLinkLoudness::Quiet)
      cvlink::NotAvailableQuiet(name_);
    if constexpr (!std::is_void_v<R>) return R{};
  }

  void Install(Function F) { provider_ = std::move(F); }
  void Reset() { provider_ = nullptr; }
  bool Provided() const override { return static_cast<bool>(provider_); }
  const std::string& Name() const override { return name_; }
  // The provider itself (for code that installs a hook by assignment).
  Function& Provider() { return provider_; }

 private:
  std::string name_;
  TLinkLoudness loudness_;
  Function provider_;
};
