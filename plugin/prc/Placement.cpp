#include "Placement.h"

#include "A3DEntryPoints.h"
#include "A3DRecord.h"

namespace {

struct Vector {
  double x, y, z;
};

Vector ToVector(const A3DVector3dData& v) {
  return {v.m_dX, v.m_dY, v.m_dZ};
}

Vector Cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

Placement Placement::Identity() {
  Placement p;
  p.m_ = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  p.identity_ = true;
  return p;
}

Placement Placement::FromColumnMajor(const A3DDouble (&m)[16]) {
  Placement p;
  for (int k = 0; k < 16; ++k) {
    p.m_[static_cast<size_t>(k)] = m[k];
  }
  p.identity_ = p.m_ == Identity().m_;
  return p;
}

Placement Placement::FromCartesian(const A3DMiscCartesianTransformationData& data) {
  const A3DUns8 behaviour = data.m_ucBehaviour;
  Vector x = ToVector(data.m_sXVector);
  Vector y = ToVector(data.m_sYVector);
  Vector z;
  if (behaviour & kA3DTransformationNonOrtho) {
    z = ToVector(data.m_sZVector);
  } else {
    z = Cross(x, y);
    if (behaviour & kA3DTransformationMirror) {
      z = {-z.x, -z.y, -z.z};
    }
  }
  if (behaviour & (kA3DTransformationScale | kA3DTransformationNonUniformScale)) {
    const Vector s = ToVector(data.m_sScale);
    x = {x.x * s.x, x.y * s.x, x.z * s.x};
    y = {y.x * s.y, y.y * s.y, y.z * s.y};
    z = {z.x * s.z, z.y * s.z, z.z * s.z};
  }
  const Vector o =
      (behaviour & kA3DTransformationTranslate) ? ToVector(data.m_sOrigin) : Vector{0, 0, 0};
  A3DDouble m[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, o.x, o.y, o.z, 1};
  if (behaviour & kA3DTransformationHomogeneous) {
    m[3] = data.m_adHomogeneous[0];
    m[7] = data.m_adHomogeneous[1];
    m[11] = data.m_adHomogeneous[2];
    m[15] = data.m_adHomogeneous[3];
  }
  return FromColumnMajor(m);
}

Placement Placement::Then(const Placement& local) const {
  if (local.identity_) {
    return *this;
  }
  if (identity_) {
    return local;
  }
  Placement p;
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = 0; j < 4; ++j) {
      double sum = 0;
      for (size_t k = 0; k < 4; ++k) {
        sum += m_[4 * k + i] * local.m_[4 * j + k];
      }
      p.m_[4 * j + i] = sum;
    }
  }
  p.identity_ = p.m_ == Identity().m_;
  return p;
}

ON_3dPoint Placement::Apply(double x, double y, double z) const {
  if (identity_) {
    return ON_3dPoint(x, y, z);
  }
  const double tx = m_[0] * x + m_[4] * y + m_[8] * z + m_[12];
  const double ty = m_[1] * x + m_[5] * y + m_[9] * z + m_[13];
  const double tz = m_[2] * x + m_[6] * y + m_[10] * z + m_[14];
  const double w = m_[3] * x + m_[7] * y + m_[11] * z + m_[15];
  if (w == 1.0 || w == 0.0) {
    return ON_3dPoint(tx, ty, tz);
  }
  return ON_3dPoint(tx / w, ty / w, tz / w);
}

bool Placement::TurnsInsideOut() const {
  if (identity_) {
    return false;
  }
  // The determinant of the whole matrix: that of the linear part when the projective row is
  // (0, 0, 0, 1), and its sign turned by a negative homogeneous scale, which mirrors through
  // the origin as well. Expanded along the projective row, over 3 x 3 minors.
  const auto at = [this](size_t row, size_t column) { return m_[4 * column + row]; };
  const auto minor = [&](size_t skip) {
    size_t c[3];
    for (size_t j = 0, n = 0; j < 4; ++j) {
      if (j != skip) {
        c[n++] = j;
      }
    }
    return at(0, c[0]) * (at(1, c[1]) * at(2, c[2]) - at(2, c[1]) * at(1, c[2])) -
           at(0, c[1]) * (at(1, c[0]) * at(2, c[2]) - at(2, c[0]) * at(1, c[2])) +
           at(0, c[2]) * (at(1, c[0]) * at(2, c[1]) - at(2, c[0]) * at(1, c[1]));
  };
  double determinant = 0;
  for (size_t j = 0; j < 4; ++j) {
    const double cofactor = ((3 + j) % 2 == 0 ? 1.0 : -1.0) * minor(j);
    determinant += at(3, j) * cofactor;
  }
  return determinant < 0;
}

int ReadTransformation(const A3DMiscTransformation* transformation, Placement& placement) {
  A3DEEntityType type = kA3DTypeUnknown;
  if (A3DEntryPoints.A3DEntityGetType(transformation, &type) != A3D_SUCCESS) {
    return 0;
  }
  if (type == kA3DTypeMiscCartesianTransformation) {
    A3DRecord<A3DMiscCartesianTransformationData> data(
        A3DEntryPoints.A3DMiscCartesianTransformationGet);
    if (data.Get(transformation) != A3D_SUCCESS) {
      return 0;
    }
    placement = Placement::FromCartesian(*data);
    return 1;
  }
  if (type == kA3DTypeMiscGeneralTransformation) {
    A3DRecord<A3DMiscGeneralTransformationData> data(
        A3DEntryPoints.A3DMiscGeneralTransformationGet);
    if (data.Get(transformation) != A3D_SUCCESS) {
      return 0;
    }
    placement = Placement::FromColumnMajor(data->m_adCoeff);
    return 1;
  }
  return 0;
}
