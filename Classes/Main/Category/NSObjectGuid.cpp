/*
 * Makes new identifier texts through NSUUID and keeps none of them.
 */
#include <Main/Category/NSObjectGuid.h>

#include <Foundation/Digest.h>

namespace NSObjectGuid {
std::string guid() { return NSUUID::lowercaseUUIDString(); }
} // namespace NSObjectGuid
