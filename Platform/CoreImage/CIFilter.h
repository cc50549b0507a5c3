#pragma once
// Filters by name, computed on the working-space pixels. See docs/ARCHITECTURE.md ("Graphics, text
// and images") for each filter's formula and its parameters' defaults.
#include <CoreImage/CIImage.h>
#include <Foundation/NSObject.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// A parameter: a number, a vector, a colour, an image or a text / data (bytes).
using CIValue = std::variant<std::monostate, double, std::shared_ptr<CIVector>, std::shared_ptr<CIColor>, std::shared_ptr<CIImage>, std::string>;

extern const std::string kCIInputImageKey;
extern const std::string kCIOutputImageKey;
extern const std::string kCIInputRadiusKey;
extern const std::string kCIInputIntensityKey;
extern const std::string kCIInputCenterKey;
extern const std::string kCIInputColorKey;
extern const std::string kCIInputSaturationKey;
extern const std::string kCIInputBrightnessKey;
extern const std::string kCIInputContrastKey;
extern const std::string kCIInputEVKey;
extern const std::string kCIInputSharpnessKey;

class CIFilter : public NSObject {
public:
    // nullptr for a name no filter has. A new filter holds its default parameters.
    static std::shared_ptr<CIFilter> filterWithName(const std::string& name);
    static std::vector<std::string> filterNames();

    const std::string& name() const { return m_name; }
    // Every parameter but the input image back to its default.
    void setDefaults();
    // Keys the filter does not know are kept but not used.
    void setValue(const CIValue& value, const std::string& key);
    CIValue valueForKey(const std::string& key) const;
    std::vector<std::string> inputKeys() const;
    // The filtered image; nullptr without an input image (generators need none) or with parameters
    // of the wrong kind.
    std::shared_ptr<CIImage> outputImage() const;

    using Kernel = std::shared_ptr<CIImage> (*)(const CIFilter&);
    double number(const std::string& key, double fallback = 0) const;
    std::shared_ptr<CIVector> vector(const std::string& key) const;
    std::shared_ptr<CIColor> color(const std::string& key) const;
    std::shared_ptr<CIImage> image(const std::string& key) const;
    std::string text(const std::string& key) const;

protected:
    CIFilter(std::string name, std::map<std::string, CIValue> defaults, Kernel kernel);

private:
    std::string m_name;
    std::map<std::string, CIValue> m_defaults, m_values;
    Kernel m_kernel;
};
