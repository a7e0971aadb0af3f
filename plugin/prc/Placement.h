// Placements of the assembly tree: an occurrence's location composes onto the transform it
// is reached with, and a representation item's coordinate system onto that.
#pragma once

#include <array>

#include <A3DSDKIncludes.h>
#include <opennurbs.h>

class Placement {
 public:
  static Placement Identity();
  // m[4*j + i] is row i, column j; elements 12..14 are the translation.
  static Placement FromColumnMajor(const A3DDouble (&m)[16]);
  static Placement FromCartesian(const A3DMiscCartesianTransformationData& data);

  // This placement followed, in the local frame, by `local`: this * local.
  Placement Then(const Placement& local) const;

  // Transforms in double precision. The identity gives back the stored values exactly.
  ON_3dPoint Apply(double x, double y, double z) const;

  bool IsIdentity() const { return identity_; }

  // Whether the placement turns space inside out (a mirror: negative determinant), so that
  // a triangle's corners, taken in their stored order, face the other way once placed.
  bool TurnsInsideOut() const;

 private:
  std::array<double, 16> m_{};
  bool identity_ = false;
};

// Reads a Cartesian (202) or general (207) transformation through the 3D library. Returns
// 0 when the library fails or the entity is neither; sets no message.
int ReadTransformation(const A3DMiscTransformation* transformation, Placement& placement);
