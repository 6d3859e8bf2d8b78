/*
 * Implements the filter base: a process-wide registry of filter factories by name with their
 * categories, a per-class program cache, RenderKernel as the shared render step, and the Gaussian
 * weight tables. A subclass's Render works out a descriptor and calls RenderKernel. RenderKernel
 * first brings every image input up to date through Ready, so upstream filters render first. It
 * then compares their pixel versions with those of the last render, and draws into the output
 * texture it owns only inside a context and only when stale. The standard filters are registered
 * on the first registry query, and each class's program is made on first use and kept.
 */
#include "imaging/LMFilter.h"

#include "imaging/LMFilters.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace velvora::imaging {

namespace {

// One registry entry: the category the category queries report, and the factory CreateWithName
// calls.
struct TFilterEntry {
  std::string Category;
  TLMFilter::TFactory Factory;
};

// A function-local static, so the registry exists before any static-time RegisterFilter call
// whatever the order of initialisation across files.
TLMDictionary<TFilterEntry>& Filters() {
  static TLMDictionary<TFilterEntry> filters;
  return filters;
}

// The standard filters are registered before the registry is first asked.
TLMDictionary<TFilterEntry>& RegisteredFilters() {
  // Runs RegisterStandardFilters once, on the first query, as a thread-safe static initialisation.
  // RegisterFilter writes through Filters() and not through this function, so the standard
  // registration does not re-enter this initialiser.
  static const bool registered = [] {
    RegisterStandardFilters();
    return true;
  }();
  (void)registered;
  return Filters();
}

// Programs keyed by filter class name; owned here and handed out as raw pointers.
TLMObjectDictionary<TDXShader>& Kernels() {
  static TLMObjectDictionary<TDXShader> kernels;
  return kernels;
}

}  // namespace

// The output image points back at this filter, so Ready on that image reaches this filter's
// OutputImage and renders it first.
TLMFilter::TLMFilter() : FOutputImage(std::make_unique<TLMImage>()) {
  FOutputImage->SetFilter(this);
}

TLMFilter::~TLMFilter() = default;

void TLMFilter::RegisterFilter(const std::string& name, const std::string& category,
                               TFactory factory) {
  // A call made before the first query is kept, and the standard filters join it when that query
  // comes.
  Filters().Add(name, {category, std::move(factory)});
}

std::unique_ptr<TLMFilter> TLMFilter::CreateWithName(const std::string& name) {
  // Going through RegisteredFilters means a first call here also registers the standard filters.
  TFilterEntry* entry = RegisteredFilters().TryGetValue(name);
  if (!entry) throw ELMImageException("Filter " + name + " not found");
  return entry->Factory();
}

std::vector<std::string> TLMFilter::FilterNames() { return RegisteredFilters().Keys(); }

std::vector<std::string> TLMFilter::FilterCategories() {
  // SameTextLess makes the set case-insensitive: categories that differ only in case count once,
  // under the spelling met first in key order, and the result comes out sorted that way.
  std::set<std::string, bool (*)(const std::string&, const std::string&)> categories(SameTextLess);
  for (const auto& name : RegisteredFilters().Keys()) categories.insert(Filters().TryGetValue(name)->Category);
  return {categories.begin(), categories.end()};
}

std::vector<std::string> TLMFilter::FilterNamesInCategory(const std::string& category) {
  // Names keep registry key order, and the category match ignores case.
  std::vector<std::string> names;
  for (const auto& name : RegisteredFilters().Keys())
    if (SameText(Filters().TryGetValue(name)->Category, category)) names.push_back(name);
  return names;
}

std::vector<std::string> TLMFilter::KernelNames() { return Kernels().Keys(); }

TDXShader* TLMFilter::FindKernel(const std::string& className) {
  auto* kernel = Kernels().TryGetValue(className);
  return kernel ? kernel->get() : nullptr;
}

// Looked up by ClassName, so all instances of a class share one program. When CreateKernel gives
// null, nothing is stored, the result is null, and the next call asks CreateKernel again.
TDXShader* TLMFilter::Kernel() {
  const std::string name = ClassName();
  if (auto* kernel = Kernels().TryGetValue(name)) return kernel->get();
  std::unique_ptr<TDXShader> kernel = CreateKernel();
  TDXShader* result = kernel.get();
  if (kernel) Kernels().Add(name, std::move(kernel));
  return result;
}

const std::vector<TLMProperty>* TLMFilter::InheritedProperties() const {
  static const std::vector<TLMProperty> inherited = {
      {"OutputImage", TLMValueKind::ivObject,
       [](const TLMPersistent& o) {
         // The getter calls OutputImage, so reading this property renders the filter when a
         // context is current; rendering changes state, hence the const_cast. The setter ignores
         // writes, which makes the property read-only.
         return TLMValue(static_cast<TObject*>(const_cast<TLMFilter&>(static_cast<const TLMFilter&>(o)).OutputImage()));
       },
       [](TLMPersistent&, const TLMValue&) {}},
  };
  return &inherited;
}

TLMImage* TLMFilter::OutputImage() {
  Render();
  return FOutputImage.get();
}

TLMImage* TLMFilter::Ready(TLMImage* image) {
  if (!image) return EmptyImage();
  // The filter's OutputImage readies that filter's own inputs in turn, so a chain renders from its
  // first filter outward.
  if (TLMFilter* filter = image->Filter()) return filter->OutputImage();
  return image;
}

TLMImage* TLMFilter::RenderKernel(TDXShader* program, const TLMRenderDescriptor& d,
                                  const std::vector<std::string>& inputs) {
  // An empty or negative extent returns the output as it is, leaving the cache flag, the input
  // versions and the output extent untouched.
  if (d.Extent.Width() <= 0 || d.Extent.Height() <= 0) return FOutputImage.get();
  // The input images as they are now (their filters render first, so chains render from the
  // leaves); an input whose pixels changed since the last render makes this one stale too.
  std::vector<std::pair<const TLMImage*, uint64_t>> versions;
  std::vector<TLMImage*> images;
  for (const auto& name : inputs) {
    const TLMProperty* p = FindProperty(name);
    // Only object properties are images; names of other kinds, OutputExtent among them, are
    // skipped here and handled in the drawing loop.
    if (!p || p->Kind != TLMValueKind::ivObject) continue;
    auto* image = dynamic_cast<TLMImage*>(p->Get(*this).AsObject());
    image = Ready(image);
    images.push_back(image);
    // The pair also holds the image pointer, so putting another image in an input stales the
    // output even when the version numbers match.
    versions.emplace_back(image, image->Version());
  }
  if (versions != FInputVersions) FRendered = false;

  if (TLMContext::CurrentContext() && !FRendered) {
    // An extent wider or taller than the device texture size is refused before any texture is
    // made.
    const int side = TDXRenderContext::TextureSize();
    if (d.Extent.Width() > side || d.Extent.Height() > side)
      throw ELMImageException("Invalid output extent size");
    // Target size is the extent rounded to whole pixels, at least 1: an extent of 99.6 × 0.3 gives
    // a 100 × 1 texture.
    const int tw = std::max(1, int(std::nearbyint(d.Extent.Width())));
    const int th = std::max(1, int(std::nearbyint(d.Extent.Height())));
    // A new texture is made only when the rounded size changes; FOutputImage takes ownership and
    // FOutputTarget keeps a raw pointer to it.
    if (!FOutputTarget || FOutputTarget->Width() != tw || FOutputTarget->Height() != th) {
      auto target = std::make_unique<TDXRenderTexture>(kImageTextureAttrs, TLMPixelFormat::pfBGRA,
                                                       tw, th);
      FOutputTarget = target.get();
      FOutputImage->TakeTexture(std::move(target));
    }
    TDXRenderHelper& render = FOutputTarget->Render();
    // Without a shared device nothing is drawn, yet the output still counts as rendered at these
    // input versions below.
    if (TDXRenderContext::SharedDevice()) {
      render.BeginRender();
      render.Clear();
      if (program) program->Activate();
      int slot = 0;
      std::vector<std::pair<TLMTexture*, int>> bound;
      size_t imageIndex = 0;
      // imageIndex walks images in the order the first loop filled it, because both loops take the
      // same object properties in input order.
      for (const auto& name : inputs) {
        // OutputExtent is not a property; it carries the descriptor's extent to the program as one
        // four-float value (x, y, width, height).
        if (name == "OutputExtent") {
          if (program)
            program->SetValue(name, TLMColorF{d.Extent.X(), d.Extent.Y(), d.Extent.Width(), d.Extent.Height()});
          continue;
        }
        const TLMProperty* p = FindProperty(name);
        if (!p) continue;
        switch (p->Kind) {
          case TLMValueKind::ivColor:
            if (program) program->SetValue(name, p->Get(*this).AsColor());
            break;
          case TLMValueKind::ivMatrix:
            if (program) program->SetValue(name, p->Get(*this).AsMatrix());
            break;
          case TLMValueKind::ivFloat:
            if (program) program->SetValue(name, p->Get(*this).AsFloat());
            break;
          case TLMValueKind::ivObject: {
            // An input without pixels reads as transparent black.
            TLMImage* image = images[imageIndex++];
            TLMTexture* texture = image->Texture() ? image->Texture() : &TransparentTexture();
            // Textures take consecutive slots 0, 1, … in input order.
            texture->Activate(slot);
            bound.emplace_back(texture, slot);
            ++slot;
            break;
          }
          default: break;
        }
      }
      if (program && d.OnSetValues) d.OnSetValues(*program, false);
      if (program) {
        if (d.MapInput) {
          // Texture coordinates are chosen so the input rectangle maps to 0..1 across the target.
          // Example: extent width 130 and InputRect x 15, width 100 give u0 = -0.15 and u1 = 1.15,
          // so the input's 100 pixels start 15 pixels in.
          const TLMRect& ir = d.InputRect;
          TLMRect tc(0, 0, 1, 1);
          if (ir.Width() > 0 && ir.Height() > 0) {
            const float u0 = -ir.X() / ir.Width(), v0 = -ir.Y() / ir.Height();
            const float u1 = (d.Extent.Width() - ir.X()) / ir.Width();
            const float v1 = (d.Extent.Height() - ir.Y()) / ir.Height();
            tc = TLMRect(u0, v0, u1 - u0, v1 - v0);
          }
          render.TexRect({0, 0, float(tw), float(th)}, tc);
        } else {
          // Without mapping, the quad is drawn at InputRect with the whole texture, for programs
          // whose vertex stage places it.
          render.TexRect(d.InputRect, {0, 0, 1, 1});
        }
        // Counts only draws that had a program.
        ++FDrawCount;
      }
      if (program && d.OnSetValues) d.OnSetValues(*program, true);
      // Each texture is released from the slot it was bound to.
      for (auto& [texture, at] : bound) texture->Deactivate(at);
      if (program) program->Deactivate();
      render.EndRender();
    }
    // Marks the output's pixels as changed, which is what makes filters reading this image render
    // again.
    FOutputImage->TextureChanged();
    FRendered = true;
    FInputVersions = std::move(versions);
  }
  // Set even outside a context, so downstream extents follow the inputs while nothing renders.
  FOutputImage->SetExtent(d.Extent);
  return FOutputImage.get();
}

// --- Gaussian weights --------------------------------------------------------------------------

TLMGaussianKernel GaussianKernel(float radius) {
  TLMGaussianKernel k;
  // Radii this close to zero get the identity kernel, which also avoids dividing by a zero sigma.
  if (std::fabs(radius) < 1e-6f) {
    k.KernelSize = 0;
    k.Quality = 1;
    k.Weights = {1.0f};
    return k;
  }
  // Example: radius 30 gives q = 2 and sigma 15, in samples that the pass program spaces q texels
  // apart.
  const int q = radius < 20 ? 1 : radius < 50 ? 2 : 3;
  const double sigma = double(radius) / q;
  // Samples at distances -100..100 around index 100; normalising divides by their sum.
  double w[201];
  double sum = 0;
  for (int i = 0; i <= 200; ++i) {
    const double t = (i - 100) / sigma;
    w[i] = std::exp(-t * t / 2);
    sum += w[i];
  }
  for (double& v : w) v /= sum;
  int j = 100;
  double total = 0;
  // Each step drops the outermost symmetric pair, and the pair that brings the dropped mass to
  // 1/510 is dropped too. The first step always runs, so j ends between 1 and 99 and KernelSize
  // stays within 2..100, the pass program's weight registers.
  while (total < 1.0 / 510 && j > 1) {
    total += 2 * w[100 + j];
    --j;
  }
  double central = 0;
  // central is the kept mass, so Weights[0] plus twice each other weight sums to 1.
  for (int i = 100 - j; i <= 100 + j; ++i) central += w[i];
  k.KernelSize = j + 1;
  k.Quality = float(q);
  for (int i = 0; i <= j; ++i) k.Weights.push_back(float(w[100 + i] / central));
  return k;
}

// Example: radius 5 grows each side by 15 pixels, radius 2.1 by 7.
int GaussianGrowth(float radius) { return int(std::ceil(3.0 * double(radius))); }

}  // namespace velvora::imaging
