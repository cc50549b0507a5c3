/*
 * Maps user dictionaries onto RZUser, bridging the two spellings the services use for the same
 * keys.
 */
#include <Main/Model/RZUser.h>

const BNXFieldTable<RZUser>& RZUser::fieldTable()
{
    // ID and Id are separate members: "ID" fills the first, "id" or "Id" the second. An answer
    // that carries only one of them leaves the other member at 0, so code reading an ID must know
    // which answer it came from.
    static const auto table = BNXFieldTable<RZUser>()
                                  .field("ID", &RZUser::ID)
                                  .field("Id", &RZUser::Id)
                                  .field("HeadPhoto", &RZUser::HeadPhoto)
                                  .field("Nickname", &RZUser::Nickname)
                                  .field("Introduction", &RZUser::Introduction)
                                  .field("Type", &RZUser::Type)
                                  .field("UserAvatar", &RZUser::UserAvatar)
                                  .field("Name", &RZUser::Name)
                                  .field("sex", &RZUser::sex)
                                  .rename("Id", "id")
                                  .rename("HeadPhoto", "headPhoto")
                                  .rename("Nickname", "nickname")
                                  .rename("Introduction", "introduction");
    return table;
}
