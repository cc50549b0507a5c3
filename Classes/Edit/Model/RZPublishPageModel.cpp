/*
 * Pairs each data member of a page with its field name in a single table that is built on the
 * first call.
 */
#include <Edit/Model/RZPublishPageModel.h>

const BNXFieldTable<RZPublishPageModel>& RZPublishPageModel::fieldTable()
{
    // The static local is initialised once, even if two threads make the first call together. Only
    // `provisionalID` is marked device only; the request flags `upDating` and `upDateSuccess` are
    // registered as ordinary fields.
    static const auto table = BNXFieldTable<RZPublishPageModel>()
                                  .field("ID", &RZPublishPageModel::ID)
                                  .field("Guid", &RZPublishPageModel::Guid)
                                  .field("LayoutGuid", &RZPublishPageModel::LayoutGuid)
                                  .field("LayoutID", &RZPublishPageModel::LayoutID)
                                  .field("Medias", &RZPublishPageModel::Medias)
                                  .field("deletaMediaIds", &RZPublishPageModel::deletaMediaIds)
                                  .field("AllowCustom", &RZPublishPageModel::AllowCustom)
                                  .field("CustomEnable", &RZPublishPageModel::CustomEnable)
                                  .field("upDating", &RZPublishPageModel::upDating)
                                  .field("upDateSuccess", &RZPublishPageModel::upDateSuccess)
                                  .field("provisionalID", &RZPublishPageModel::provisionalID)
                                  .deviceOnly("provisionalID");
    return table;
}
