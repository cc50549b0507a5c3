/*
 * Ties the settings record's members to the text keys they are converted under.
 */
#include <MainSetting/Model/RZMainSettingModel.h>

const BNXFieldTable<RZMainSettingModel>& RZMainSettingModel::fieldTable()
{
    // Built on the first call and shared by later ones. The key texts are independent of the
    // member names, so renaming a member leaves its key alone, while changing a text here changes
    // the key. A new member takes no part in table-driven conversion until it has a line here.
    static const auto table = BNXFieldTable<RZMainSettingModel>()
                                  .field("ID", &RZMainSettingModel::ID)
                                  .field("backgroundColor", &RZMainSettingModel::backgroundColor)
                                  .field("bgm", &RZMainSettingModel::bgm)
                                  .field("animation", &RZMainSettingModel::animation)
                                  .field("mode", &RZMainSettingModel::mode)
                                  .field("colorIndex", &RZMainSettingModel::colorIndex)
                                  .field("animationIndex", &RZMainSettingModel::animationIndex)
                                  .field("bgmIndex", &RZMainSettingModel::bgmIndex)
                                  .field("modeIndex", &RZMainSettingModel::modeIndex)
                                  .field("customBgm", &RZMainSettingModel::customBgm)
                                  .field("Guid", &RZMainSettingModel::Guid);
    return table;
}
