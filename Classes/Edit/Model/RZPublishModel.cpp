/*
 * Names the members of a work that the store and the service exchange, in one table built on the
 * first call and shared by later ones.
 */
#include <Edit/Model/RZPublishModel.h>

const BNXFieldTable<RZPublishModel>& RZPublishModel::fieldTable()
{
    // A member without an entry, such as `needPublish`, is not carried by the table, so a new
    // stored member needs a line here. `deviceOnly` finds its field by the same string that
    // registered it.
    static const auto table = BNXFieldTable<RZPublishModel>()
                                  .field("ID", &RZPublishModel::ID)
                                  .field("Guid", &RZPublishModel::Guid)
                                  .field("Name", &RZPublishModel::Name)
                                  .field("Thumbnail", &RZPublishModel::Thumbnail)
                                  .field("BackgroundColor", &RZPublishModel::BackgroundColor)
                                  .field("BackgroundMusic", &RZPublishModel::BackgroundMusic)
                                  .field("Switch", &RZPublishModel::Switch)
                                  .field("Mode", &RZPublishModel::Mode)
                                  .field("ThemeId", &RZPublishModel::ThemeId)
                                  .field("IsModel", &RZPublishModel::IsModel)
                                  .field("PraiseEnable", &RZPublishModel::PraiseEnable)
                                  .field("Pages", &RZPublishModel::Pages)
                                  .field("orderDirty", &RZPublishModel::orderDirty)
                                  .deviceOnly("orderDirty");
    return table;
}
