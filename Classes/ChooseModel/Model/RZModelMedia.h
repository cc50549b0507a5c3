#pragma once
// One slot of a catalogue layout: the element keys plus MaxLength. On a slot the three decoration
// switches are integers and isLayoutChange is a flag (the mapping reads numbers and flags either way).
#include <Edit/Model/RZPublishMedias.h>

struct RZModelMedia {
    int64_t ID = 0;
    std::optional<std::string> Guid;
    int64_t Category = 0;
    int64_t Type = 0;
    double X = 0, Y = 0, W = 0, H = 0;
    double R = 0;
    std::optional<std::string> Text;
    std::optional<std::string> TextType;
    std::optional<std::string> Uri;
    std::optional<std::string> contount;
    std::optional<std::string> ActionLink;
    std::vector<std::shared_ptr<RZPublishMedias>> MediaItems; // template items of a multi-picture slot
    std::optional<std::string> FontFamily;
    int64_t Size = 0;
    std::optional<std::string> Color;
    int64_t TextAlignment = 0;
    int64_t FontDirection = 0;
    int64_t FontStyle = 0;
    double LineHeight = 0, LetterSpace = 0;
    Json Animation;
    std::optional<std::string> OriginalImage;
    std::optional<std::string> originalImagePath;
    double ImageScale = 0;
    double ImagePinch = 0;
    double CenterX = 0, CenterY = 0;
    std::optional<std::string> filterName;
    std::optional<std::string> mediaHash;
    bool needUpdate = false;
    std::optional<std::string> countImagePath;
    bool isLayoutChange = false;
    std::optional<std::string> uploadImageGuid;
    bool Customable = false;
    int64_t MediaGroup = 0;
    bool CustomEnable = false;
    int64_t HasBorder = 0, HasBackground = 0, ShadowEnabled = 0;
    double BorderRadius = 0, BorderWidth = 0;
    std::optional<std::string> BorderColor;
    int64_t Shape = 0;
    double Alpha = 0;
    std::optional<std::string> BackgroundColor;
    Json BackgroundBorder;
    std::optional<std::string> selfBackColor;
    int64_t selectedItem = 0;
    Json SpecialMask;
    Json fontType;
    int64_t MaxLength = 0;

    static const BNXFieldTable<RZModelMedia>& fieldTable();
};
