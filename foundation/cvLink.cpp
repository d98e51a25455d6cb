/*
 * Keeps the process-wide list of live links and words the message for a link that has no provider.
 * Register and Unregister change the list under its lock, AllLinks copies names and states out
 * under the same lock, and UnprovidedLinks filters that copy after the lock is released.
 */
#include "foundation/cvLink.h"

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"

#include <algorithm>
#include <mutex>

namespace cvlink {

std::string NotAvailableText(const std::string& Name) {
  return Name + " - функция пока недоступна"_cp;
}

void NotAvailable(const std::string& Name) { WARNAbs(NotAvailableText(Name)); }

void NotAvailableQuiet(const std::string& Name) { WARN(NotAvailableText(Name)); }

namespace {
struct TRegistry {
  std::mutex Lock;
  std::vector<const TLinkBase*> Links;
};
TRegistry& Registry() {
  // never freed: links in static objects leave it during the program's exit
  static TRegistry* r = new TRegistry;
  return *r;
}
}  // namespace

void Register(const TLinkBase* Link) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  r.Links.push_back(Link);
}

void Unregister(const TLinkBase* Link) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  auto it = std::find(r.Links.begin(), r.Links.end(), Link);
  if (it != r.Links.end()) r.Links.erase(it);
}

std::vector<TLinkState> AllLinks() {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.Lock);
  std::vector<TLinkState> out;
  out.reserve(r.Links.size());
  // The virtual calls need live objects: a TLink unregisters at the start of its destructor, which
  // waits for this lock before its members go.
  for (const TLinkBase* l : r.Links) out.push_back({l->Name(), l->Provided()});
  return out;
}

std::vector<std::string> UnprovidedLinks() {
  std::vector<std::string> out;
  for (const TLinkState& s : AllLinks())
    if (!s.Provided) out.push_back(s.Name);
  return out;
}

}  // namespace cvlink
