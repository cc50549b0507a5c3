/*
 * Pairs each key of a catalogue layout with the RZModelLayout member that holds it, its slots
 * included, for the model mapping.
 */
#include <ChooseModel/Model/RZModelLayout.h>

const BNXFieldTable<RZModelLayout>& RZModelLayout::fieldTable()
{
    // Built on the first call and shared by reference afterwards. The quoted keys are the data's
    // own names, so a member can be renamed freely but its key cannot.
    static const auto table = BNXFieldTable<RZModelLayout>()
                                  .field("ID", &RZModelLayout::ID)
                                  .field("Label", &RZModelLayout::Label)
                                  .field("Description", &RZModelLayout::Description)
                                  .field("Thumbnail", &RZModelLayout::Thumbnail)
                                  .field("Sort", &RZModelLayout::Sort)
                                  .field("Category", &RZModelLayout::Category)
                                  .field("AllowCustom", &RZModelLayout::AllowCustom)
                                  .field("AllowSwitch", &RZModelLayout::AllowSwitch)
                                  .field("FontRuleType", &RZModelLayout::FontRuleType)
                                  .field("Medias", &RZModelLayout::Medias);
    return table;
}
