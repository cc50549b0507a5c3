#pragma once
// One element of a page (also the type of a multi-picture element's items). Plain fields with
// their service names; the change hash, the page sync and the store all go through its field table.
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImage;

struct RZPublishMedias {
    int64_t ID = 0;                            // 0 until the service stored it
    std::optional<std::string> Guid;
    int64_t Category = 0;                      // media category (1 text, 2 picture, 8 multi-picture, ...)
    int64_t Type = 0;                          // 1 template, 2 made on the device, 9 the Add cell
    double X = 0, Y = 0, W = 0, H = 0;         // design units
    double R = 0;                              // radians
    std::optional<std::string> Text;           // lines separated by "\n"
    std::optional<std::string> TextType;
    std::optional<std::string> Uri;
    std::optional<std::string> contount;       // the picture's source: a photo's file path or an address; device only
    std::optional<std::string> ActionLink;
    std::vector<std::shared_ptr<RZPublishMedias>> MediaItems;
    std::optional<std::string> FontFamily;
    int64_t Size = 0;
    std::optional<std::string> Color;
    int64_t TextAlignment = 0;                 // 0 left, 1 centre, 2 right, 10 vertical columns
    int64_t FontDirection = 0;                 // 1 right-to-left, 2 vertical
    int64_t FontStyle = 0;                     // 2 oblique, 4 underline, 8 strike-through
    double LineHeight = 0, LetterSpace = 0;
    Json Animation;                            // kept as the service sends it
    std::optional<std::string> OriginalImage;
    std::optional<std::string> originalImagePath; // device only
    double ImageScale = 0;                     // the picture's rotation in its frame, radians
    double ImagePinch = 0;                     // zoom; 0 not framed yet
    double CenterX = 0, CenterY = 0;
    std::optional<std::string> filterName;
    std::optional<std::string> mediaHash;
    bool needUpdate = false;
    std::optional<std::string> countImagePath; // device only
    int64_t isLayoutChange = 0;
    std::optional<std::string> uploadImageGuid; // device only (names a file in Caches)
    bool Customable = false;
    int64_t MediaGroup = 0;
    bool CustomEnable = false;
    bool HasBorder = false, HasBackground = false, ShadowEnabled = false;
    double BorderRadius = 0, BorderWidth = 0;
    std::optional<std::string> BorderColor;
    int64_t Shape = 0;
    double Alpha = 0;
    std::optional<std::string> BackgroundColor;
    Json BackgroundBorder;
    std::optional<std::string> selfBackColor;
    int64_t selectedItem = 0;                  // sign-up button picture number
    Json SpecialMask;
    Json fontType;

    std::shared_ptr<UIImage> image;            // in memory only

    static const BNXFieldTable<RZPublishMedias>& fieldTable();
};

// The fields an element and a layout slot share, registered on either table.
template<class M>
void RZRegisterMediaFields(BNXFieldTable<M>& t)
{
    t.field("ID", &M::ID)
        .field("Guid", &M::Guid)
        .field("Category", &M::Category)
        .field("Type", &M::Type)
        .field("X", &M::X)
        .field("Y", &M::Y)
        .field("W", &M::W)
        .field("H", &M::H)
        .field("R", &M::R)
        .field("Text", &M::Text)
        .field("TextType", &M::TextType)
        .field("Uri", &M::Uri)
        .field("contount", &M::contount)
        .field("ActionLink", &M::ActionLink)
        .field("MediaItems", &M::MediaItems)
        .field("FontFamily", &M::FontFamily)
        .field("Size", &M::Size)
        .field("Color", &M::Color)
        .field("TextAlignment", &M::TextAlignment)
        .field("FontDirection", &M::FontDirection)
        .field("FontStyle", &M::FontStyle)
        .field("LineHeight", &M::LineHeight)
        .field("LetterSpace", &M::LetterSpace)
        .field("Animation", &M::Animation)
        .field("OriginalImage", &M::OriginalImage)
        .field("originalImagePath", &M::originalImagePath)
        .field("ImageScale", &M::ImageScale)
        .field("ImagePinch", &M::ImagePinch)
        .field("CenterX", &M::CenterX)
        .field("CenterY", &M::CenterY)
        .field("filterName", &M::filterName)
        .field("mediaHash", &M::mediaHash)
        .field("needUpdate", &M::needUpdate)
        .field("countImagePath", &M::countImagePath)
        .field("isLayoutChange", &M::isLayoutChange)
        .field("uploadImageGuid", &M::uploadImageGuid)
        .field("Customable", &M::Customable)
        .field("MediaGroup", &M::MediaGroup)
        .field("CustomEnable", &M::CustomEnable)
        .field("HasBorder", &M::HasBorder)
        .field("HasBackground", &M::HasBackground)
        .field("ShadowEnabled", &M::ShadowEnabled)
        .field("BorderRadius", &M::BorderRadius)
        .field("BorderWidth", &M::BorderWidth)
        .field("BorderColor", &M::BorderColor)
        .field("Shape", &M::Shape)
        .field("Alpha", &M::Alpha)
        .field("BackgroundColor", &M::BackgroundColor)
        .field("BackgroundBorder", &M::BackgroundBorder)
        .field("selfBackColor", &M::selfBackColor)
        .field("selectedItem", &M::selectedItem)
        .field("SpecialMask", &M::SpecialMask)
        .field("fontType", &M::fontType);
    // Local files: a path or file name from a service answer must never be read, uploaded or
    // deleted, and local paths are not the service's business. The picture's source (`contount`)
    // is a picked photo's file path as often as not, so it is one of them.
    t.deviceOnly("originalImagePath").deviceOnly("countImagePath").deviceOnly("uploadImageGuid").deviceOnly("contount");
}
