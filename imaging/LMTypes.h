#pragma once
// Value types of the imaging kit, their math, the tagged value TLMValue, the name-keyed
// dictionaries, the property access of TLMPersistent and the abstract render objects.
//
// Coordinates are 32-bit floats in pixels, origin top-left, y down. Matrices use the row-vector
// convention: a point is [x y 1] * M (2D, translation in m31, m32) or [x y z 1] * M (3D,
// translation in m41..m43, perspective term in m34).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/Exception.h"

namespace velvora::imaging {

using platform::Exception;
using platform::TObject;

struct TLMPoint {
  float X = 0, Y = 0;
  float& V(int i) { return i == 0 ? X : Y; }
  float V(int i) const { return i == 0 ? X : Y; }
  bool operator==(const TLMPoint&) const = default;
};

struct TLMPoint3D {
  float X = 0, Y = 0, Z = 0;
  float V(int i) const { return i == 0 ? X : i == 1 ? Y : Z; }
  bool operator==(const TLMPoint3D&) const = default;
};

// Uploaded to a program as one 16-byte register.
struct TLMVector3D {
  float X = 0, Y = 0, Z = 0;
  bool operator==(const TLMVector3D&) const = default;
};

struct TLMSize {
  float Width = 0, Height = 0;
  bool operator==(const TLMSize&) const = default;
};

struct TLMRect {
  TLMPoint Pos;
  TLMSize Size;
  TLMRect() = default;
  TLMRect(float x, float y, float w, float h) : Pos{x, y}, Size{w, h} {}
  float X() const { return Pos.X; }
  float Y() const { return Pos.Y; }
  float Width() const { return Size.Width; }
  float Height() const { return Size.Height; }
  float Right() const { return Pos.X + Size.Width; }
  float Bottom() const { return Pos.Y + Size.Height; }
  bool Empty() const { return Size.Width <= 0 || Size.Height <= 0; }
  bool operator==(const TLMRect&) const = default;
};

// Colour channels 0..1, premultiplied when used as a pixel colour.
struct TLMColorF {
  float R = 0, G = 0, B = 0, A = 0;
  // 0xAARRGGBB, each channel x * 255 rounded to nearest with ties to even, clamped to 0..255.
  uint32_t ToColor() const;
  bool operator==(const TLMColorF&) const = default;
};

struct TLMMatrix {
  float m11 = 1, m12 = 0, m13 = 0;
  float m21 = 0, m22 = 1, m23 = 0;
  float m31 = 0, m32 = 0, m33 = 1;
  bool operator==(const TLMMatrix&) const = default;
};

struct TLMMatrix3D {
  float m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  float m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  float m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  float m41 = 0, m42 = 0, m43 = 0, m44 = 1;
  float& At(int row, int col) { return (&m11)[row * 4 + col]; }
  float At(int row, int col) const { return (&m11)[row * 4 + col]; }
  bool operator==(const TLMMatrix3D&) const = default;
};

// Vertex of the compose program: 16 bytes.
struct TLMVertex {
  TLMPoint Pos;
  TLMPoint UV;
};
static_assert(sizeof(TLMVertex) == 16);
using TLMIndexArray = std::vector<uint16_t>;

// --- math ------------------------------------------------------------------------------------

TLMRect RectOffset(const TLMRect& r, float dx, float dy);
// Grows the rectangle by the four amounts (negative amounts shrink it).
TLMRect RectInflate(const TLMRect& r, float left, float top, float right, float bottom);
// The union ignores empty rectangles; the intersection of disjoint rectangles is empty (0 size).
TLMRect RectUnion(const TLMRect& a, const TLMRect& b);
TLMRect RectIntersect(const TLMRect& a, const TLMRect& b);
TLMRect RectBounds(const std::vector<TLMPoint>& points);
bool PointInRect(const TLMPoint& p, const TLMRect& r);  // right and bottom edges exclusive

TLMMatrix MatrixMultiply(const TLMMatrix& a, const TLMMatrix& b);  // a then b
float MatrixDeterminant(const TLMMatrix& m);
TLMMatrix MatrixInverse(const TLMMatrix& m);  // identity when singular
TLMMatrix MatrixScale(float sx, float sy);
TLMMatrix MatrixTranslate(float dx, float dy);
TLMMatrix MatrixRotation(float degrees);  // [cos sin; -sin cos]
TLMPoint PointTransform(const TLMPoint& p, const TLMMatrix& m);

TLMMatrix3D Matrix3DMultiply(const TLMMatrix3D& a, const TLMMatrix3D& b);
float Matrix3DDeterminant(const TLMMatrix3D& m);
TLMMatrix3D Matrix3DInverse(const TLMMatrix3D& m);  // identity when singular
TLMMatrix3D Matrix3DTranslation(float x, float y, float z);
TLMMatrix3D Matrix3DScale(float x, float y, float z);
TLMMatrix3D Matrix3DRotation(const TLMVector3D& axis, float degrees);  // Rodrigues form
TLMMatrix3D Matrix3DPerspective(float d);                               // m34 = -1/d
// [x y z 1] * M divided by the resulting w (left as is when w is 0).
TLMPoint3D Point3DTransform(const TLMPoint3D& p, const TLMMatrix3D& m);

// --- pixel formats -----------------------------------------------------------------------------

enum class TLMPixelFormat { pfNone, pfRGB, pfRGBX, pfRGBA, pfBGR, pfBGRX, pfBGRA };
int BytesPerPixel(TLMPixelFormat format);  // 0, 3, 4, 4, 3, 4, 4
// Converts count pixels through one A,R,G,B value each; formats without alpha read as alpha 255.
// The same format on both sides copies bytes. pfNone on either side raises "Invalid pixel format".
void ConvertPixels(const uint8_t* source, TLMPixelFormat sourceFormat, uint8_t* dest,
                   TLMPixelFormat destFormat, int count);

enum TLMTextureAttr : uint32_t {
  taAntialias = 1,      // linear filtering, else point
  taMultisampling = 2,  // accepted; the software device draws without it
  taTileRepeat = 4,     // wrap addressing
  taClampBorder = 8,    // transparent black outside; without either: clamp to the edge
  taDepthStencil = 16,  // 24-bit depth / 8-bit stencil beside a render target
};
using TLMTextureAttrs = uint32_t;
inline constexpr TLMTextureAttrs kImageTextureAttrs = taAntialias | taClampBorder;

enum class TLMProgramType { ptVertex, ptPixel };
enum class TLMCullMode { cmNone, cmFront, cmBack };
enum class TLMBlendMode { bmDisable, bmNormal, bmAdditive };
enum class TLMDepthTest { dtEnabled, dtDisabled };

// --- values and properties ------------------------------------------------------------------

enum class TLMValueKind { ivNull, ivObject, ivFloat, ivInt, ivPoint, ivRect, ivSize, ivColor,
                          ivMatrix, ivMatrix3D };

class TLMValue {
 public:
  TLMValue() = default;
  TLMValue(TObject* v) : FKind(TLMValueKind::ivObject), FObject(v) {}
  TLMValue(float v) : FKind(TLMValueKind::ivFloat), FFloat(v) {}
  TLMValue(double v) : FKind(TLMValueKind::ivFloat), FFloat(float(v)) {}
  TLMValue(int v) : FKind(TLMValueKind::ivInt), FInt(v) {}
  TLMValue(const TLMPoint& v) : FKind(TLMValueKind::ivPoint), FPoint(v) {}
  TLMValue(const TLMRect& v) : FKind(TLMValueKind::ivRect), FRect(v) {}
  TLMValue(const TLMSize& v) : FKind(TLMValueKind::ivSize), FSize(v) {}
  TLMValue(const TLMColorF& v) : FKind(TLMValueKind::ivColor), FColor(v) {}
  TLMValue(const TLMMatrix& v) : FKind(TLMValueKind::ivMatrix), FMatrix(v) {}
  TLMValue(const TLMMatrix3D& v) : FKind(TLMValueKind::ivMatrix3D), FMatrix3D(v) {}

  TLMValueKind Kind() const { return FKind; }
  // Each getter raises "Invalid property type" when the value holds another kind; AsFloat and
  // AsInt also accept the other numeric kind.
  TObject* AsObject() const;
  float AsFloat() const;
  int AsInt() const;
  TLMPoint AsPoint() const;
  TLMRect AsRect() const;
  TLMSize AsSize() const;
  TLMColorF AsColor() const;
  TLMMatrix AsMatrix() const;
  TLMMatrix3D AsMatrix3D() const;

 private:
  void Expect(TLMValueKind kind) const;
  // One member per kind (the record types have default values, so no union).
  TLMValueKind FKind = TLMValueKind::ivNull;
  TObject* FObject = nullptr;
  float FFloat = 0;
  int FInt = 0;
  TLMPoint FPoint;
  TLMRect FRect;
  TLMSize FSize;
  TLMColorF FColor;
  TLMMatrix FMatrix;
  TLMMatrix3D FMatrix3D;
};

// A name list kept sorted and compared case-insensitively (ASCII), each name carrying a value.
// Adding a name that is there already replaces its value.
template <class T>
class TLMDictionary {
 public:
  void Add(const std::string& name, T value) { FItems[name] = std::move(value); }
  bool Remove(const std::string& name) { return FItems.erase(name) > 0; }
  void Clear() { FItems.clear(); }
  bool ContainsKey(const std::string& name) const { return FItems.count(name) > 0; }
  T* TryGetValue(const std::string& name) {
    auto it = FItems.find(name);
    return it == FItems.end() ? nullptr : &it->second;
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& item : FItems) keys.push_back(item.first);
    return keys;
  }
  int Count() const { return int(FItems.size()); }

 private:
  struct TLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, T, TLess> FItems;
};

bool SameTextLess(const std::string& a, const std::string& b);
bool SameText(const std::string& a, const std::string& b);

template <class T>
bool TLMDictionary<T>::TLess::operator()(const std::string& a, const std::string& b) const {
  return SameTextLess(a, b);
}

// Objects by name; owns them (unique_ptr) and frees them on Remove, Clear and destruction.
template <class T>
using TLMObjectDictionary = TLMDictionary<std::unique_ptr<T>>;

class TLMPersistent;

// One published property: its name, its kind and how to read and write it.
struct TLMProperty {
  std::string Name;
  TLMValueKind Kind;
  std::function<TLMValue(const TLMPersistent&)> Get;
  std::function<void(TLMPersistent&, const TLMValue&)> Set;
};

// An object whose published properties can be listed, read and written by name. Each class
// declares its own properties (OwnProperties); ancestors' properties are not listed by
// PropertyNames but can be read and written by name.
class TLMPersistent : public TObject {
 public:
  // Names of the properties the object's own class declares, in declaration order.
  std::vector<std::string> PropertyNames() const;
  bool PropertyExists(const std::string& name) const;
  // Unknown names: Get gives ivNull and Set does nothing. A value of another kind than the
  // property's raises "Invalid property type". Set calls ValueChanged afterwards.
  TLMValue GetValue(const std::string& name) const;
  void SetValue(const std::string& name, const TLMValue& value);
  virtual void ValueChanged() {}

 protected:
  virtual const std::vector<TLMProperty>& OwnProperties() const;
  // Properties of ancestors (searched after the own ones).
  virtual const std::vector<TLMProperty>* InheritedProperties() const { return nullptr; }
  const TLMProperty* FindProperty(const std::string& name) const;
};

template <class T> constexpr TLMValueKind KindOf();
template <> constexpr TLMValueKind KindOf<float>() { return TLMValueKind::ivFloat; }
template <> constexpr TLMValueKind KindOf<int>() { return TLMValueKind::ivInt; }
template <> constexpr TLMValueKind KindOf<TLMPoint>() { return TLMValueKind::ivPoint; }
template <> constexpr TLMValueKind KindOf<TLMRect>() { return TLMValueKind::ivRect; }
template <> constexpr TLMValueKind KindOf<TLMSize>() { return TLMValueKind::ivSize; }
template <> constexpr TLMValueKind KindOf<TLMColorF>() { return TLMValueKind::ivColor; }
template <> constexpr TLMValueKind KindOf<TLMMatrix>() { return TLMValueKind::ivMatrix; }
template <> constexpr TLMValueKind KindOf<TLMMatrix3D>() { return TLMValueKind::ivMatrix3D; }

template <class T> T ValueAs(const TLMValue& v);
template <> inline float ValueAs<float>(const TLMValue& v) { return v.AsFloat(); }
template <> inline int ValueAs<int>(const TLMValue& v) { return v.AsInt(); }
template <> inline TLMPoint ValueAs<TLMPoint>(const TLMValue& v) { return v.AsPoint(); }
template <> inline TLMRect ValueAs<TLMRect>(const TLMValue& v) { return v.AsRect(); }
template <> inline TLMSize ValueAs<TLMSize>(const TLMValue& v) { return v.AsSize(); }
template <> inline TLMColorF ValueAs<TLMColorF>(const TLMValue& v) { return v.AsColor(); }
template <> inline TLMMatrix ValueAs<TLMMatrix>(const TLMValue& v) { return v.AsMatrix(); }
template <> inline TLMMatrix3D ValueAs<TLMMatrix3D>(const TLMValue& v) { return v.AsMatrix3D(); }

// A value property of class C through its getter and setter.
template <class C, class T>
TLMProperty MakeProperty(const char* name, T (C::*get)() const, void (C::*set)(T)) {
  return {name, KindOf<T>(),
          [get](const TLMPersistent& o) { return TLMValue((static_cast<const C&>(o).*get)()); },
          [set](TLMPersistent& o, const TLMValue& v) { (static_cast<C&>(o).*set)(ValueAs<T>(v)); }};
}
// An object property (an image input) of class C.
template <class C, class T>
TLMProperty MakeObjectProperty(const char* name, T* (C::*get)() const, void (C::*set)(T*)) {
  return {name, TLMValueKind::ivObject,
          [get](const TLMPersistent& o) { return TLMValue(static_cast<TObject*>((static_cast<const C&>(o).*get)())); },
          [set](TLMPersistent& o, const TLMValue& v) {
            TObject* object = v.AsObject();
            T* typed = object ? dynamic_cast<T*>(object) : nullptr;
            if (object && !typed) throw Exception("Invalid property type");
            (static_cast<C&>(o).*set)(typed);
          }};
}

// --- abstract render objects ----------------------------------------------------------------

class TLMTexture : public TObject {
 public:
  TLMTexture(TLMTextureAttrs attrs, TLMPixelFormat format, int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int BytesPerPixel() const { return FBytesPerPixel; }
  TLMPixelFormat PixelFormat() const { return FPixelFormat; }
  TLMTextureAttrs Attrs() const { return FAttrs; }
  virtual void Activate(int channel) = 0;
  virtual void Deactivate(int channel) = 0;

 protected:
  virtual void CreateResources() = 0;
  virtual void FreeResources() = 0;
  int FWidth;
  int FHeight;
  int FBytesPerPixel;
  TLMPixelFormat FPixelFormat;
  TLMTextureAttrs FAttrs;
};

class TLMMapTexture : public TLMTexture {
 public:
  using TLMTexture::TLMTexture;
  // Bits of the whole texture for writing (the previous content is discarded) and the row pitch.
  virtual uint8_t* Map(int& pitch) = 0;
  virtual void Unmap() = 0;
};

class TLMRenderTexture : public TLMTexture {
 public:
  using TLMTexture::TLMTexture;
  // Copies the rectangle (x, y, width, height of rect, in texture pixels) into bits, rows of
  // rect width * bytes per pixel; with flip the rows go bottom-up.
  virtual void ReadPixels(uint8_t* bits, const TLMRect& rect, bool flip) = 0;
};

class TLMProgram : public TObject {
 public:
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void SetInt(const std::string& name, int value, int index = 0) = 0;
  virtual void SetValue(const std::string& name, float value, int index = 0) = 0;
  virtual void SetValue(const std::string& name, const TLMVector3D& value, int index = 0) = 0;
  virtual void SetValue(const std::string& name, const TLMColorF& value, int index = 0) = 0;
  virtual void SetValue(const std::string& name, const TLMMatrix& value, int index = 0) = 0;
  virtual void SetValue(const std::string& name, const TLMMatrix3D& value, int index = 0) = 0;
};

}  // namespace velvora::imaging
