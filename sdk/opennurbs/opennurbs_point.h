/*
 * Holds coordinates as bare numbers: single precision for what the mesh lists store, double
 * precision for points that are converted on the way in.
 */
#pragma once

class ON_3dPoint {
 public:
  // Left uninitialised, as in openNURBS.
  ON_3dPoint() = default;
  ON_3dPoint(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  double x, y, z;
};

class ON_3fPoint {
 public:
  // A declaration such as ON_3fPoint p; leaves x, y and z unset, while ON_3fPoint{} zeroes them.
  ON_3fPoint() = default;
  ON_3fPoint(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
  // Plain conversions: round to nearest, out-of-range values become infinities.
  explicit ON_3fPoint(const ON_3dPoint& p)
      : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)), z(static_cast<float>(p.z)) {}

  float x, y, z;
};

class ON_3fVector {
 public:
  ON_3fVector() = default;
  ON_3fVector(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

  float x, y, z;
};

class ON_2fPoint {
 public:
  ON_2fPoint() = default;
  ON_2fPoint(float xx, float yy) : x(xx), y(yy) {}

  float x, y;
};
