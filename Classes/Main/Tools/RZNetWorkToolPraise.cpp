// The praise switch of the work settings rows.
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>

void RZNetWorkTool::settingPraise(int64_t workId, bool praiseEnable, Success success, Error error)
{
    // The body carries only these two keys, so no title, description or visibility goes with it,
    // though settingWork sends those to the same address.
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(workId), "Id");
    p->setObject(Json(praiseEnable), "PraiseEnable");
    rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Setting", p, std::move(success), std::move(error));
}
