#pragma once
// One banner of the discover carousel, as the discover answer's "banners" list sends it. What a tap
// opens depends on `Type`: a web page (0, `Url`), a template (1, a signed POST to `Url` with
// "workid" = `WorkId`) or a work (2, `Work`); any other value opens nothing.
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Model/RZWorkList.h>

#include <memory>
#include <optional>
#include <string>

enum RZBannerType : int64_t {
    RZBannerTypePage = 0,
    RZBannerTypeTemplate = 1,
    RZBannerTypeWork = 2,
};

struct RZBanner {
    std::optional<std::string> Thumbnail; // the banner picture
    std::optional<std::string> Url;       // Type 0: the page; Type 1: the call answering the template's work
    int64_t Type = 0;
    int64_t WorkId = 0;                   // Type 1: the work to ask for
    std::shared_ptr<RZWorkList> Work;     // Type 2: the work to play

    // Type is one of the three kinds a tap can open.
    bool opensSomething() const { return Type == RZBannerTypePage || Type == RZBannerTypeTemplate || Type == RZBannerTypeWork; }

    static const BNXFieldTable<RZBanner>& fieldTable();
};
