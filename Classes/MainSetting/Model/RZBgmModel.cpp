/*
 * Gives a music entry's address without spaces, both to readers and in the entry's dictionary
 * form, while the stored text keeps them.
 */
#include <MainSetting/Model/RZBgmModel.h>

#include <algorithm>

std::optional<std::string> RZBgmModel::Url() const
{
    // A missing address stays distinct from an empty one: nullopt stays nullopt, but a text of
    // spaces only gives "".
    if (!_Url)
        return std::nullopt;
    std::string s = *_Url;
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

Json RZBgmModel::dictionary() const
{
    Json d = NSObjectDictAndModel::toDictionary(*this);
    // Runs after the table's fields are written, so the space-free address is the one left under
    // "Url".
    if (auto url = Url())
        d["Url"] = *url;
    return d;
}

const BNXFieldTable<RZBgmModel>& RZBgmModel::fieldTable()
{
    static const auto table = BNXFieldTable<RZBgmModel>()
                                  .field("Category", &RZBgmModel::Category)
                                  .field("Id", &RZBgmModel::Id)
                                  .field("Name", &RZBgmModel::Name)
                                  .field("_Url", &RZBgmModel::_Url)
                                  .field("customBgm", &RZBgmModel::customBgm);
    return table;
}
