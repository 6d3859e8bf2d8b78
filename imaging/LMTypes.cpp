/*
 * Implements the kit's value math and helpers: colour packing, rectangle set operations, 2D and 3D
 * row-vector matrix products, inverses and builders, pixel format conversion, the checked getters
 * of TLMValue, case-insensitive name comparison and lookup of persistent properties by name. The
 * matrix code reads each matrix as contiguous row-major floats, so a point is multiplied on the
 * left and translation sits in the last row. GetValue, SetValue and PropertyExists all go through
 * FindProperty, which searches the class's own properties before inherited ones. A texture takes
 * its byte count per pixel from BytesPerPixel when it is constructed.
 */
#include "imaging/LMTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velvora::imaging {

// Each channel is clamped to 0..1, scaled by 255 and rounded by nearbyint in the current rounding
// mode, normally to nearest with ties to even: 0.5 gives 127.5, which becomes 128. So A=1, R=0.5,
// G=B=0 packs as 0xFF800000.
uint32_t TLMColorF::ToColor() const {
  auto ch = [](float v) {
    const float s = std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f);
    return uint32_t(s);
  };
  return ch(A) << 24 | ch(R) << 16 | ch(G) << 8 | ch(B);
}

// --- rectangles ------------------------------------------------------------------------------

TLMRect RectOffset(const TLMRect& r, float dx, float dy) {
  return {r.X() + dx, r.Y() + dy, r.Width(), r.Height()};
}

// Example: (10, 10, 20, 20) inflated by 1, 2, 3, 4 gives (9, 8, 24, 26). Large negative amounts
// can leave a negative size, which Empty() then reports.
TLMRect RectInflate(const TLMRect& r, float left, float top, float right, float bottom) {
  return {r.X() - left, r.Y() - top, r.Width() + left + right, r.Height() + top + bottom};
}

TLMRect RectUnion(const TLMRect& a, const TLMRect& b) {
  // An empty operand is dropped, so it cannot stretch the union toward its own position; when both
  // are empty, b is returned.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const float l = std::min(a.X(), b.X()), t = std::min(a.Y(), b.Y());
  const float r = std::max(a.Right(), b.Right()), btm = std::max(a.Bottom(), b.Bottom());
  return {l, t, r - l, btm - t};
}

TLMRect RectIntersect(const TLMRect& a, const TLMRect& b) {
  const float l = std::max(a.X(), b.X()), t = std::max(a.Y(), b.Y());
  const float r = std::min(a.Right(), b.Right()), btm = std::min(a.Bottom(), b.Bottom());
  // Edges that only touch count as disjoint: (0, 0, 10, 10) and (10, 0, 5, 5) give l = r = 10 and
  // so the default (0, 0, 0, 0) rectangle.
  if (r <= l || btm <= t) return {};
  return {l, t, r - l, btm - t};
}

TLMRect RectBounds(const std::vector<TLMPoint>& points) {
  // An empty list gives the default rectangle; a single point gives a zero-size rectangle at that
  // point, which Empty() reports as empty.
  if (points.empty()) return {};
  float l = points[0].X, t = points[0].Y, r = l, b = t;
  for (const auto& p : points) {
    l = std::min(l, p.X);
    t = std::min(t, p.Y);
    r = std::max(r, p.X);
    b = std::max(b, p.Y);
  }
  return {l, t, r - l, b - t};
}

bool PointInRect(const TLMPoint& p, const TLMRect& r) {
  // Half-open test: the point (10, 5) lies outside (0, 0, 10, 10).
  return p.X >= r.X() && p.Y >= r.Y() && p.X < r.Right() && p.Y < r.Bottom();
}

// --- 2D matrices -----------------------------------------------------------------------------

TLMMatrix MatrixMultiply(const TLMMatrix& a, const TLMMatrix& b) {
  const float* x = &a.m11;
  const float* y = &b.m11;
  TLMMatrix m;
  float* o = &m.m11;
  // Treats the nine members as three contiguous rows; entry (r, c) is row r of a times column c of
  // b, so with row vectors p * a * b applies a first.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      o[r * 3 + c] = x[r * 3] * y[c] + x[r * 3 + 1] * y[3 + c] + x[r * 3 + 2] * y[6 + c];
  return m;
}

float MatrixDeterminant(const TLMMatrix& m) {
  return m.m11 * (m.m22 * m.m33 - m.m23 * m.m32) - m.m12 * (m.m21 * m.m33 - m.m23 * m.m31) +
         m.m13 * (m.m21 * m.m32 - m.m22 * m.m31);
}

TLMMatrix MatrixInverse(const TLMMatrix& m) {
  const float det = MatrixDeterminant(m);
  // The default TLMMatrix is the identity, so a singular input gives back a matrix that callers
  // cannot tell apart from a real identity result without checking the determinant.
  if (std::fabs(det) < 1e-12f) return {};
  const float k = 1.0f / det;
  TLMMatrix r;
  // Each entry is a cofactor of the transposed position (the adjugate) scaled by 1 / det.
  r.m11 = (m.m22 * m.m33 - m.m23 * m.m32) * k;
  r.m12 = (m.m13 * m.m32 - m.m12 * m.m33) * k;
  r.m13 = (m.m12 * m.m23 - m.m13 * m.m22) * k;
  r.m21 = (m.m23 * m.m31 - m.m21 * m.m33) * k;
  r.m22 = (m.m11 * m.m33 - m.m13 * m.m31) * k;
  r.m23 = (m.m13 * m.m21 - m.m11 * m.m23) * k;
  r.m31 = (m.m21 * m.m32 - m.m22 * m.m31) * k;
  r.m32 = (m.m12 * m.m31 - m.m11 * m.m32) * k;
  r.m33 = (m.m11 * m.m22 - m.m12 * m.m21) * k;
  return r;
}

TLMMatrix MatrixScale(float sx, float sy) {
  TLMMatrix m;
  m.m11 = sx;
  m.m22 = sy;
  return m;
}

TLMMatrix MatrixTranslate(float dx, float dy) {
  TLMMatrix m;
  m.m31 = dx;
  m.m32 = dy;
  return m;
}

TLMMatrix MatrixRotation(float degrees) {
  // The angle is computed in double and then narrowed, so 90 degrees leaves m11 a tiny nonzero
  // value. A point (1, 0) maps to (cos, sin), turning +x toward +y, which is clockwise on screen
  // with y down.
  const double a = double(degrees) * M_PI / 180.0;
  TLMMatrix m;
  m.m11 = float(std::cos(a));
  m.m12 = float(std::sin(a));
  m.m21 = -m.m12;
  m.m22 = m.m11;
  return m;
}

TLMPoint PointTransform(const TLMPoint& p, const TLMMatrix& m) {
  float x = p.X * m.m11 + p.Y * m.m21 + m.m31;
  float y = p.X * m.m12 + p.Y * m.m22 + m.m32;
  const float w = p.X * m.m13 + p.Y * m.m23 + m.m33;
  // No division when w is 0 or exactly 1; affine matrices keep m13, m23 at 0 and m33 at 1, so w
  // stays 1 for them.
  if (w != 0 && w != 1) {
    x /= w;
    y /= w;
  }
  return {x, y};
}

// --- 3D matrices -----------------------------------------------------------------------------

TLMMatrix3D Matrix3DMultiply(const TLMMatrix3D& a, const TLMMatrix3D& b) {
  // At(r, k) indexes the sixteen contiguous members row-major, the same layout Inverse4 uses.
  TLMMatrix3D m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.At(r, k) * b.At(k, c);
      m.At(r, c) = s;
    }
  return m;
}

namespace {
// Cofactor expansion on a 4x4 held as 16 floats.
void Inverse4(const float* m, float* inv, float& det) {
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // The determinant is row 0 of m dotted with the cofactors of that row (inv[0], inv[4], inv[8],
  // inv[12]). inv is filled even for a singular matrix; callers check det.
  det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}
}  // namespace

float Matrix3DDeterminant(const TLMMatrix3D& m) {
  float inv[16], det;
  // Reuses the full cofactor computation and discards inv.
  Inverse4(&m.m11, inv, det);
  return det;
}

TLMMatrix3D Matrix3DInverse(const TLMMatrix3D& m) {
  float inv[16], det;
  Inverse4(&m.m11, inv, det);
  // Same absolute threshold as the 2D inverse; a singular matrix gives the identity.
  if (std::fabs(det) < 1e-12f) return {};
  TLMMatrix3D r;
  for (int i = 0; i < 16; ++i) (&r.m11)[i] = inv[i] / det;
  return r;
}

TLMMatrix3D Matrix3DTranslation(float x, float y, float z) {
  TLMMatrix3D m;
  m.m41 = x;
  m.m42 = y;
  m.m43 = z;
  return m;
}

TLMMatrix3D Matrix3DScale(float x, float y, float z) {
  TLMMatrix3D m;
  m.m11 = x;
  m.m22 = y;
  m.m33 = z;
  return m;
}

TLMMatrix3D Matrix3DRotation(const TLMVector3D& axis, float degrees) {
  // The length is taken in double; a zero axis gives the identity.
  const double len = std::sqrt(double(axis.X) * axis.X + double(axis.Y) * axis.Y + double(axis.Z) * axis.Z);
  if (len == 0) return {};
  const double x = axis.X / len, y = axis.Y / len, z = axis.Z / len;
  const double a = double(degrees) * M_PI / 180.0, c = std::cos(a), s = std::sin(a), t = 1 - c;
  TLMMatrix3D m;
  // Row-vector form of the Rodrigues rotation (the transpose of the column-vector matrix).
  m.m11 = float(t * x * x + c);
  m.m12 = float(t * x * y + s * z);
  m.m13 = float(t * x * z - s * y);
  m.m21 = float(t * x * y - s * z);
  m.m22 = float(t * y * y + c);
  m.m23 = float(t * y * z + s * x);
  m.m31 = float(t * x * z + s * y);
  m.m32 = float(t * y * z - s * x);
  m.m33 = float(t * z * z + c);
  return m;
}

TLMMatrix3D Matrix3DPerspective(float d) {
  TLMMatrix3D m;
  // d = 0 leaves the identity. Example: d = 500 makes m34 = -0.002, so a point at z = 100 gets w =
  // 0.8 and its x and y grow by 1.25.
  if (d != 0) m.m34 = -1.0f / d;
  return m;
}

TLMPoint3D Point3DTransform(const TLMPoint3D& p, const TLMMatrix3D& m) {
  float x = p.X * m.m11 + p.Y * m.m21 + p.Z * m.m31 + m.m41;
  float y = p.X * m.m12 + p.Y * m.m22 + p.Z * m.m32 + m.m42;
  float z = p.X * m.m13 + p.Y * m.m23 + p.Z * m.m33 + m.m43;
  const float w = p.X * m.m14 + p.Y * m.m24 + p.Z * m.m34 + m.m44;
  // Unlike the 2D transform, this divides whenever w is nonzero.
  if (w != 0) {
    x /= w;
    y /= w;
    z /= w;
  }
  return {x, y, z};
}

// --- pixels ----------------------------------------------------------------------------------

int BytesPerPixel(TLMPixelFormat format) {
  // The four-byte formats fall to the default, so any format added later also counts as 4 bytes.
  switch (format) {
    case TLMPixelFormat::pfNone: return 0;
    case TLMPixelFormat::pfRGB:
    case TLMPixelFormat::pfBGR: return 3;
    default: return 4;
  }
}

void ConvertPixels(const uint8_t* source, TLMPixelFormat sourceFormat, uint8_t* dest,
                   TLMPixelFormat destFormat, int count) {
  // Raised before any byte is read or written.
  if (sourceFormat == TLMPixelFormat::pfNone || destFormat == TLMPixelFormat::pfNone)
    throw Exception("Invalid pixel format");
  const int sb = BytesPerPixel(sourceFormat), db = BytesPerPixel(destFormat);
  // A raw copy of count * bytes, so the padding byte of an X format is copied as it stands.
  if (sourceFormat == destFormat) {
    std::memcpy(dest, source, size_t(count) * sb);
    return;
  }
  using enum TLMPixelFormat;
  const bool srcBgr = sourceFormat == pfBGR || sourceFormat == pfBGRX || sourceFormat == pfBGRA;
  const bool dstBgr = destFormat == pfBGR || destFormat == pfBGRX || destFormat == pfBGRA;
  const bool srcAlpha = sourceFormat == pfRGBA || sourceFormat == pfBGRA;
  for (int i = 0; i < count; ++i, source += sb, dest += db) {
    // X formats count as having no alpha and read as 255; a four-byte destination, X formats
    // included, gets that alpha in its fourth byte. Example: pfBGRA bytes (10, 20, 30, 40) to
    // pfRGB give (30, 20, 10).
    const uint8_t r = srcBgr ? source[2] : source[0], g = source[1], b = srcBgr ? source[0] : source[2];
    const uint8_t a = srcAlpha ? source[3] : 255;
    dest[0] = dstBgr ? b : r;
    dest[1] = g;
    dest[2] = dstBgr ? r : b;
    if (db == 4) dest[3] = a;
  }
}

// --- values ----------------------------------------------------------------------------------

void TLMValue::Expect(TLMValueKind kind) const {
  // The kinds must match exactly; only the callers below make exceptions.
  if (FKind != kind) throw Exception("Invalid property type");
}
TObject* TLMValue::AsObject() const {
  // A null value reads as a null object, so an object property can be cleared.
  if (FKind == TLMValueKind::ivNull) return nullptr;
  Expect(TLMValueKind::ivObject);
  return FObject;
}
float TLMValue::AsFloat() const {
  if (FKind == TLMValueKind::ivInt) return float(FInt);
  Expect(TLMValueKind::ivFloat);
  return FFloat;
}
int TLMValue::AsInt() const {
  // lrint rounds in the current rounding mode, normally to nearest with ties to even: 2.5 gives 2
  // and 3.5 gives 4.
  if (FKind == TLMValueKind::ivFloat) return int(std::lrint(FFloat));
  Expect(TLMValueKind::ivInt);
  return FInt;
}
TLMPoint TLMValue::AsPoint() const { Expect(TLMValueKind::ivPoint); return FPoint; }
TLMRect TLMValue::AsRect() const { Expect(TLMValueKind::ivRect); return FRect; }
TLMSize TLMValue::AsSize() const { Expect(TLMValueKind::ivSize); return FSize; }
TLMColorF TLMValue::AsColor() const { Expect(TLMValueKind::ivColor); return FColor; }
TLMMatrix TLMValue::AsMatrix() const { Expect(TLMValueKind::ivMatrix); return FMatrix; }
TLMMatrix3D TLMValue::AsMatrix3D() const { Expect(TLMValueKind::ivMatrix3D); return FMatrix3D; }

// The cast to unsigned char keeps bytes above 127 valid for tolower. When one name is a prefix of
// the other, the shorter sorts first: "ab" comes before "ABC".
bool SameTextLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Equal when neither name orders before the other, the same equality TLMDictionary uses for its
// keys.
bool SameText(const std::string& a, const std::string& b) {
  return !SameTextLess(a, b) && !SameTextLess(b, a);
}

// --- persistent objects ------------------------------------------------------------------------

const std::vector<TLMProperty>& TLMPersistent::OwnProperties() const {
  // A function-local static, so the returned reference stays valid after the call.
  static const std::vector<TLMProperty> none;
  return none;
}

std::vector<std::string> TLMPersistent::PropertyNames() const {
  std::vector<std::string> names;
  for (const auto& p : OwnProperties()) names.push_back(p.Name);
  return names;
}

// Own properties are searched first, so a class's property hides an inherited one of the same
// name, compared without case.
const TLMProperty* TLMPersistent::FindProperty(const std::string& name) const {
  for (const auto& p : OwnProperties())
    if (SameText(p.Name, name)) return &p;
  if (const auto* inherited = InheritedProperties())
    for (const auto& p : *inherited)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

bool TLMPersistent::PropertyExists(const std::string& name) const {
  return FindProperty(name) != nullptr;
}

TLMValue TLMPersistent::GetValue(const std::string& name) const {
  const TLMProperty* p = FindProperty(name);
  // An unknown name gives a default TLMValue, whose kind is ivNull.
  return p ? p->Get(*this) : TLMValue();
}

void TLMPersistent::SetValue(const std::string& name, const TLMValue& value) {
  const TLMProperty* p = FindProperty(name);
  // Unknown names return before ValueChanged; a setter that throws for a wrong kind also skips it.
  if (!p) return;
  p->Set(*this, value);
  ValueChanged();
}

// The qualified imaging::BytesPerPixel is needed because the member function of the same name
// would otherwise hide the free one.
TLMTexture::TLMTexture(TLMTextureAttrs attrs, TLMPixelFormat format, int width, int height)
    : FWidth(width), FHeight(height), FBytesPerPixel(imaging::BytesPerPixel(format)),
      FPixelFormat(format), FAttrs(attrs) {}

}  // namespace velvora::imaging
