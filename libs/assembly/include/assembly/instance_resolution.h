// How an occurrence is resolved against its prototype chain before its contents are visited.
// The model tree walk of the plug-in and prc-info both follow this one rule, so what prc-info
// prints is what the export writes.
//
// The chain of an occurrence: link 0 is the occurrence itself, link i + 1 the prototype of
// link i, up to the first link without a prototype. Every link contributes its location and
// its external data; sons and part definition are taken once, from the chain:
//   - the sons are those of the first link that has sons: an instance's own sons replace its
//     prototype's sons (each one typically overrides one son of the prototype); they are not
//     added to them;
//   - the part definition likewise is the first link's that has one.
//
// Placement. The whole chain sits at one place in the occurrence's parent: the location of
// the first link that has one, world = parent * Lk * p. An instance's own location is
// complete and takes the place of its prototype's; the prototype's location places only the
// instances that have none. (CAD exporters give each prototype the location of its first
// instance, so composing the two would move that instance twice and every other one by the
// first one's offset as well.) External data, sons and part of every link are placed in that
// one frame.
//
// Order. Without overrides (only the last link has sons or a part) the visits are those of
// a plain depth-first walk of prototype, external data, sons and own part at every link:
// from the last link to the first, each link's external data, and after the last link's
// external data its sons and then its part. With overrides, sons and part keep those places:
// the chosen sons are visited where the sons of the last link that has sons would be, and
// the chosen part where the part of the last link that has one would be; external data of
// every link keeps its place. So the replacing sons and part come, in order, where the ones
// they replace came.
//
// Cycles. While the external data or the sons of link k are visited, links 0..k are on the
// path from the root; a chain that comes back to one of its own links, or to an occurrence
// already on the path, is a cycle.
#pragma once

#include <cstddef>
#include <span>

namespace assembly {

// What one link of a prototype chain holds of its own.
struct LinkContents {
  bool external_data = false;
  bool sons = false;
  bool part = false;
};

enum class VisitKind { kExternalData, kSons, kPart };

// One visit of a resolved occurrence: the external data, sons or part of chain link `link`,
// placed by that link.
struct Visit {
  VisitKind kind = VisitKind::kExternalData;
  std::size_t link = 0;
  friend bool operator==(const Visit&, const Visit&) = default;
};

// Where the sons (or the part) of a chain come from, and the link whose place they take.
struct Choice {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t from = kNone;  // first link that has them
  std::size_t slot = kNone;  // last link that has them
  bool present() const { return from != kNone; }
};

template <class Has>
Choice Choose(std::span<const LinkContents> chain, Has has) {
  Choice choice;
  for (std::size_t k = 0; k < chain.size(); ++k) {
    if (has(chain[k])) {
      if (!choice.present()) {
        choice.from = k;
      }
      choice.slot = k;
    }
  }
  return choice;
}

inline Choice ChooseSons(std::span<const LinkContents> chain) {
  return Choose(chain, [](const LinkContents& link) { return link.sons; });
}

inline Choice ChoosePart(std::span<const LinkContents> chain) {
  return Choose(chain, [](const LinkContents& link) { return link.part; });
}

// Calls `visit(Visit)` for every visit of the resolved occurrence, in order, and stops at the
// first call that returns false. Returns whether every call returned true.
template <class Visitor>
bool ForEachVisit(std::span<const LinkContents> chain, Visitor&& visit) {
  const Choice sons = ChooseSons(chain);
  const Choice part = ChoosePart(chain);
  for (std::size_t k = chain.size(); k-- > 0;) {
    if (chain[k].external_data && !visit(Visit{VisitKind::kExternalData, k})) {
      return false;
    }
    if (k == sons.slot && !visit(Visit{VisitKind::kSons, sons.from})) {
      return false;
    }
    if (k == part.slot && !visit(Visit{VisitKind::kPart, part.from})) {
      return false;
    }
  }
  return true;
}

}  // namespace assembly
