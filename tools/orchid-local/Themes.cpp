/*
 * Turns a fixed table of names, fonts and music paths into a JSON array, one object per row. It
 * reads nothing else, so each call gives the same list.
 */
#include "Themes.h"

namespace orchid {

Json seedThemes()
{
    struct Theme {
        const char* name;
        const char* titleFont;
        const char* contentFont;
        const char* music;
    };
    // Faces that draw differently: sans, serif, bold sans, and the two WenQuanYi families.
    const Theme themes[] = {
        { "简约", "FZLanTingHei-L-GBK", "FZLanTingHei-L-GBK", "" },
        { "复古", "FZJDJW", "FZQingKeBenYueSongS-R-GB", "" },
        { "清新", "HYPPTiJ", "FZYouXian-Z09S", "/music/morning.mp3" },
        { "活力", "FZYunDongHeiS-M-GB", "FZLanTingHei-L-GBK", "" },
        { "手写", "FZXingKai-S04S", "HYNanGongJ", "" },
    };
    Json list = Json::array();
    int64_t serial = 0;
    // Row order decides the serial numbers: the counter is raised before use, so the five rows get
    // 1 to 5, and a row put in the middle renumbers those after it.
    for (const Theme& t : themes) {
        Json rules = {
            { "Title", { { "Title", t.titleFont } } },
            { "TitleContent", { { "Title", t.titleFont }, { "Content", t.contentFont } } },
            { "Content", t.contentFont },
        };
        list.push_back(Json { { "ThemeName", t.name }, { "SerialNumber", ++serial }, { "BgMusic", t.music }, { "Thumbnail", "" },
            { "Rule", { { "FontFamilyRules", rules } } } });
    }
    return list;
}

} // namespace orchid
