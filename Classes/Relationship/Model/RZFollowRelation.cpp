/*
 * Pairs each follow code with the request a tap sends and the code that replaces it on success,
 * keeping no state.
 */
#include <Relationship/Model/RZFollowRelation.h>

namespace RZFollowRelation {

int64_t codeAfterChange(int64_t code)
{
    switch (code) {
    case 1:
        return 0;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return 1;
    }
}

bool tapFollows(int64_t code) { return code == 0 || code == 2; }

std::string pathForTap(int64_t code) { return tapFollows(code) ? "/API/follow/add" : "/API/follow/cancel"; }

} // namespace RZFollowRelation
