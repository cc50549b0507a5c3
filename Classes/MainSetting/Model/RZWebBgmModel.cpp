/*
 * Ties a search result's members to their keys; selectIndex is listed as a field and also marked
 * device-only, so it needs both lines.
 */
#include <MainSetting/Model/RZWebBgmModel.h>

const BNXFieldTable<RZWebBgmModel>& RZWebBgmModel::fieldTable()
{
    static const auto table = BNXFieldTable<RZWebBgmModel>()
                                  .field("Url", &RZWebBgmModel::Url)
                                  .field("Title", &RZWebBgmModel::Title)
                                  .field("selectIndex", &RZWebBgmModel::selectIndex)
                                  .deviceOnly("selectIndex");
    return table;
}
