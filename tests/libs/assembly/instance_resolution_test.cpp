// The visits of a resolved occurrence, chain by chain: which link's sons and part are taken,
// where they are visited among every link's external data, and a visitor that stops early.
#include "assembly/instance_resolution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using assembly::LinkContents;
using assembly::Visit;
using assembly::VisitKind;

// A visit as text: "E1" external data of link 1, "S0" sons of link 0, "P2" part of link 2.
std::string Name(const Visit& visit) {
  const char kind = visit.kind == VisitKind::kExternalData ? 'E'
                    : visit.kind == VisitKind::kSons       ? 'S'
                                                           : 'P';
  return kind + std::to_string(visit.link);
}

std::vector<std::string> Visits(const std::vector<LinkContents>& chain) {
  std::vector<std::string> names;
  EXPECT_TRUE(assembly::ForEachVisit(chain, [&](const Visit& visit) {
    names.push_back(Name(visit));
    return true;
  }));
  return names;
}

TEST(InstanceResolution, SonsAndPartComeFromTheFirstLinkThatHasThemInTheLastOnesPlace) {
  struct Case {
    const char* what;
    std::vector<LinkContents> chain;  // link 0 is the occurrence, then its prototypes
    std::vector<std::string> visits;
  };
  const Case cases[] = {
      {"no links", {}, {}},
      {"a plain occurrence", {{true, true, true}}, {"E0", "S0", "P0"}},
      {"an instance of a prototype", {{}, {false, true, true}}, {"S1", "P1"}},
      {"an instance with its own sons", {{false, true, false}, {false, true, true}}, {"S0", "P1"}},
      {"an instance with its own part", {{false, false, true}, {false, true, true}}, {"S1", "P0"}},
      {"external data on every link, outermost last",
       {{true, false, false}, {true, true, false}},
       {"E1", "S1", "E0"}},
      {"a part two links up, replaced by the middle one's",
       {{}, {false, false, true}, {false, true, true}},
       {"S2", "P1"}},
      {"sons only on the instance", {{false, true, false}, {}}, {"S0"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Visits(c.chain), c.visits) << c.what;
  }
}

TEST(InstanceResolution, AVisitorThatReturnsFalseEndsTheWalk) {
  const std::vector<LinkContents> chain = {{true, false, false}, {true, true, true}};
  std::vector<std::string> names;
  const bool completed = assembly::ForEachVisit(chain, [&](const Visit& visit) {
    names.push_back(Name(visit));
    return names.size() < 2;
  });
  EXPECT_FALSE(completed);
  EXPECT_EQ(names, (std::vector<std::string>{"E1", "S1"}));
}

}  // namespace
