// Test fixture over the fake 3D library: builds models and runs one conversion through the
// plug-in's own binding, as an export does.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "A3DLibraryBinding.h"
#include "FakeA3DModel.h"
#include "LastError.h"
#include "ModelTreeWalk.h"

namespace fake_a3d {

class FakeA3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    *FakeA3DState() = State{};
    SetLastErrorMessage("");
  }

  State& state() { return *FakeA3DState(); }
  Counters& counters() { return state().counters; }

  Tessellation* Tess(std::vector<A3DDouble> coords, std::vector<A3DUns32> indices) {
    auto* t = state().Make<Tessellation>();
    t->coords = std::move(coords);
    t->indices = std::move(indices);
    return t;
  }
  // A tessellation with `points` points (x = point number) and triangles with normal entries.
  Tessellation* Triangles(int points, std::initializer_list<std::array<A3DUns32, 3>> triangles) {
    std::vector<A3DDouble> coords;
    for (int i = 0; i < points; ++i) {
      coords.insert(coords.end(), {static_cast<double>(i), 0.0, 0.0});
    }
    std::vector<A3DUns32> indices;
    for (const auto& t : triangles) {
      for (A3DUns32 p : t) {
        indices.insert(indices.end(), {0, 3 * p});
      }
    }
    return Tess(std::move(coords), std::move(indices));
  }
  Item* ItemOf(Tessellation* t) {
    auto* i = state().Make<Item>();
    i->tessellation = t;
    return i;
  }
  Part* PartOf(std::initializer_list<Item*> items) {
    auto* p = state().Make<Part>();
    p->items.assign(items.begin(), items.end());
    return p;
  }
  Occurrence* Occ(Part* part = nullptr, std::initializer_list<Occurrence*> children = {}) {
    auto* o = state().Make<Occurrence>();
    o->part = part;
    o->children.assign(children.begin(), children.end());
    return o;
  }
  Transformation* Translation(double x, double y, double z) {
    auto* t = state().Make<Transformation>(kA3DTypeMiscCartesianTransformation);
    t->cartesian = NeutralCartesian();
    t->cartesian.m_ucBehaviour = kA3DTransformationTranslate;
    t->cartesian.m_sOrigin = {0, x, y, z};
    return t;
  }
  static A3DMiscCartesianTransformationData NeutralCartesian() {
    A3DMiscCartesianTransformationData d;
    A3D_INITIALIZE_DATA(A3DMiscCartesianTransformationData, d);
    d.m_sXVector = {0, 1, 0, 0};
    d.m_sYVector = {0, 0, 1, 0};
    d.m_sScale = {0, 1, 1, 1};
    d.m_adHomogeneous[3] = 1;
    return d;
  }
  Model* ModelOf(std::initializer_list<Occurrence*> roots) {
    auto* m = state().Make<Model>();
    m->roots.assign(roots.begin(), roots.end());
    state().model = m;
    return m;
  }

  // Loads and initialises the library, converts the model, terminates and releases, as the
  // export pipeline does around its document walk.
  int Convert(ON_ClassArray<ON_Mesh>& meshes) {
    HMODULE module = LoadA3DLibrary();
    if (module == nullptr) {
      ADD_FAILURE() << "no A3DLIB.dll: " << static_cast<const char*>(GetLastErrorMessage());
      return 0;
    }
    int result = InitializeA3DLibrary();
    if (result) {
      result = ConvertPrcFile("C:\\Temp\\MRVTemp.prc", meshes);
      TerminateA3DLibrary();
    }
    FreeA3DLibrary(module);
    return result;
  }

  std::string LastError() { return static_cast<const char*>(GetLastErrorMessage()); }

  // Every record the plug-in obtained was released once, and nothing broke the contract.
  void ExpectEverythingReleased() {
    EXPECT_EQ(counters().gets, counters().releases);
    EXPECT_TRUE(counters().misuse.empty()) << counters().misuse.front();
  }
};

}  // namespace fake_a3d
