#pragma once
// The filter framework: a filter is a small program with named input properties that turns its
// input images into an output image, rendered lazily and cached.
//
// Caching. OutputImage renders only while a context is current and only when the filter is not
// rendered yet. A filter is marked unrendered by ValueChanged (called by SetValue by name, by the
// image setters, Crop's InputRect and the Gaussian radius when they change a value) and when an
// input image's pixels changed since it last rendered (an upstream filter rendered anew). The
// clamped numeric setters store the clamped value without marking; set by name through SetValue
// to have the output redone. Outside a context nothing renders but the output extent follows
// the inputs.
//
// Registry. Filters are registered by name (case-insensitive, kept sorted) with their category;
// each filter class has one program, made by its first instance that renders and kept in the
// kernel registry for the rest of the process.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/LMImage.h"
#include "imaging/LMRender.h"
#include "imaging/LMTypes.h"

namespace velvora::imaging {

struct TLMRenderDescriptor {
  TLMRect Extent;     // the output extent in filter space
  TLMRect InputRect;  // where the input lies relative to the output's top-left, in output pixels
  // Sets extra program variables; called before the draw with false and after it with true.
  std::function<void(TLMProgram&, bool after)> OnSetValues;
  bool MapInput = true;
};

class TLMFilter : public TLMPersistent {
 public:
  TLMFilter();
  ~TLMFilter() override;

  virtual std::string ClassName() const = 0;
  virtual std::string Category() const = 0;
  // Sets every input to its default and every numeric bound.
  virtual void Defaults() {}
  void ValueChanged() override { FRendered = false; }
  // Renders when needed (inside a context) and returns the output image.
  virtual TLMImage* OutputImage();
  bool Rendered() const { return FRendered; }
  // How often this filter's program has drawn (for seeing the cache work).
  int DrawCount() const { return FDrawCount; }

  using TFactory = std::function<std::unique_ptr<TLMFilter>()>;
  static void RegisterFilter(const std::string& name, const std::string& category, TFactory factory);
  template <class T>
  static void RegisterFilter(const std::string& name) {
    RegisterFilter(name, T::kCategory, [] { return std::make_unique<T>(); });
  }
  // Raises ELMImageException "Filter " + name + " not found" for unknown names.
  static std::unique_ptr<TLMFilter> CreateWithName(const std::string& name);
  static std::vector<std::string> FilterNames();
  static std::vector<std::string> FilterCategories();
  static std::vector<std::string> FilterNamesInCategory(const std::string& category);
  // Names of the classes whose programs are made (the kernel registry's keys).
  static std::vector<std::string> KernelNames();
  // The program of a filter class once one of its instances has rendered, else null.
  static TDXShader* FindKernel(const std::string& className);

 protected:
  // Works out the descriptor from the inputs and calls RenderKernel.
  virtual void Render() = 0;
  // The filter class's program source; filters without a program of their own return null.
  virtual std::unique_ptr<TDXShader> CreateKernel() const { return nullptr; }
  TDXShader* Kernel();
  TLMImage* RenderKernel(TDXShader* program, const TLMRenderDescriptor& descriptor,
                         const std::vector<std::string>& inputs);
  // The image after its filter (if any) brought it up to date; never null.
  static TLMImage* Ready(TLMImage* image);
  const std::vector<TLMProperty>* InheritedProperties() const override;
  TLMImage* Output() const { return FOutputImage.get(); }
  // A composition hands out its last inner filter's image as its own: the image's filter
  // becomes the composition, so whoever brings the image up to date goes through it (and its
  // inputs reach the inner filters).
  TLMImage* Adopt(TLMImage* image) {
    image->SetFilter(this);
    return image;
  }

 private:
  std::unique_ptr<TLMImage> FOutputImage;
  TDXRenderTexture* FOutputTarget = nullptr;  // owned by FOutputImage
  bool FRendered = false;
  int FDrawCount = 0;
  std::vector<std::pair<const TLMImage*, uint64_t>> FInputVersions;
};

// Gaussian weights for radius r > 0: step q (1 below 20, 2 below 50, else 3), sigma r / q, 201
// weights normalised, tails trimmed at 1/510 of the mass and renormalised. KernelSize is j + 1
// and Weights[k] the weight at distance k (k = 0..j). For r = 0: KernelSize 0, Quality 1,
// Weights {1}.
struct TLMGaussianKernel {
  int KernelSize = 0;
  float Quality = 1;
  std::vector<float> Weights;
};
TLMGaussianKernel GaussianKernel(float radius);
// How far an unclamped blur pass grows the extent on each side of its axis: ceil(3r).
int GaussianGrowth(float radius);

}  // namespace velvora::imaging
