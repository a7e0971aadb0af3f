#include <string>

#include "prc/type_codes.h"
#include "section_reader.h"

namespace prc {

CartesianTransformation read_cartesian_body(SectionReader& r) {
  BitReader& in = r.in();
  CartesianTransformation t;
  t.behaviour = in.read_char();
  if (t.behaviour & 0x01) {
    t.origin = in.read_vector3();
  }
  if (t.behaviour & 0x20) {
    t.x_axis = in.read_vector3();
    t.y_axis = in.read_vector3();
    t.z_axis = in.read_vector3();
  } else if (t.behaviour & 0x02) {
    t.x_axis = in.read_vector3();
    t.y_axis = in.read_vector3();
    const Vector3& a = t.x_axis;
    const Vector3& b = t.y_axis;
    t.z_axis = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Writers set at most one of the two scale bits; read both should one ever set both.
  if (t.behaviour & 0x10) {
    t.scale = in.read_vector3();
  }
  if (t.behaviour & 0x08) {
    t.uniform_scale = in.read_double();
  }
  if (t.behaviour & 0x40) {
    for (double& h : t.homogeneous) {
      h = in.read_double();
    }
  }
  return t;
}

Transformation read_transformation(SectionReader& r) {
  const std::uint32_t code = r.read_type();
  Transformation t;
  t.type = code;
  if (code == type::kMiscCartesianTransformation) {
    t.data = read_cartesian_body(r);
  } else if (code == type::kMiscGeneralTransformation) {
    GeneralTransformation g;
    for (double& c : g.coefficients) {
      c = r.in().read_double();
    }
    t.data = g;
  } else {
    r.in().fail("unexpected entity type " + std::to_string(code) + " (expected a transformation)");
  }
  return t;
}

void skip_texture_transformation_2d_body(SectionReader& r) {
  BitReader& in = r.in();
  const std::uint8_t behaviour = in.read_char();
  if (behaviour & 0x01) {
    in.read_vector2();
  }
  if (behaviour & 0x20) {
    in.read_vector2();
    in.read_vector2();
  } else if (behaviour & 0x02) {
    in.read_vector2();
    in.read_vector2();
  }
  if (behaviour & 0x10) {
    in.read_vector2();
  }
  if (behaviour & 0x08) {
    in.read_double();
  }
  if (behaviour & 0x40) {
    for (int i = 0; i < 3; ++i) {
      in.read_double();
    }
  }
}

std::array<double, 16> to_matrix(const Transformation& transformation) {
  if (const auto* g = std::get_if<GeneralTransformation>(&transformation.data)) {
    return g->coefficients;
  }
  const auto& c = std::get<CartesianTransformation>(transformation.data);
  Vector3 sx{1, 1, 1};
  if (c.behaviour & 0x10) {
    sx = c.scale;
  }
  if (c.behaviour & 0x08) {
    sx = {sx.x * c.uniform_scale, sx.y * c.uniform_scale, sx.z * c.uniform_scale};
  }
  // A mirror turns the derived Z axis round (Y x X); stored non-orthogonal axes stay as stored.
  const double zs = ((c.behaviour & 0x04) && !(c.behaviour & 0x20)) ? -sx.z : sx.z;
  return {c.x_axis.x * sx.x, c.x_axis.y * sx.x, c.x_axis.z * sx.x, c.homogeneous[0],
          c.y_axis.x * sx.y, c.y_axis.y * sx.y, c.y_axis.z * sx.y, c.homogeneous[1],
          c.z_axis.x * zs,   c.z_axis.y * zs,   c.z_axis.z * zs,   c.homogeneous[2],
          c.origin.x,        c.origin.y,        c.origin.z,        c.homogeneous[3]};
}

}  // namespace prc
