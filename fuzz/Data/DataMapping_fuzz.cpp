// Arbitrary bytes as a service answer or a stored row: the mapping must never crash, a record's
// dictionary form must map back to the same dictionary, and the direct text writer must write
// exactly the dictionary's text. The second half feeds the same bytes to the
// keyed-archive reader.
#include "support/FuzzCheck.h"

#include <ChooseModel/Model/RZModelLayout.h>
#include <Edit/Model/RZPublishModel.h>
#include <Foundation/NSKeyedArchiver.h>
#include <Main/Category/NSDateQX.h>
#include <Main/Model/RZAttention.h>
#include <Main/Model/RZFollowWork.h>
#include <Main/Model/RZTopic.h>
#include <Main/Model/RZWorkList.h>
#include <MainSetting/Model/RZBgmModel.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <Message/Model/RZNewMessage.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace NSObjectDictAndModel;

namespace {

template<class T>
void roundTrip(const Json& input, DictScope scope)
{
    auto model = modelWithKeyValues<T>(input, scope);
    if (!input.is_object()) {
        FUZZ_CHECK(!model);
        return;
    }
    const Json first = toDictionary(*model, scope);
    const std::string text = JSON::write(first);
    FUZZ_CHECK(toJSONString(*model, scope) == text); // the direct text writer matches the dictionary's text byte for byte
    auto reparsed = JSON::parse(text);
    FUZZ_CHECK(reparsed); // the reader takes what the writer wrote
    auto again = modelWithKeyValues<T>(*reparsed, scope);
    FUZZ_CHECK(JSON::writeSorted(toDictionary(*again, scope)) == JSON::writeSorted(first)); // the dictionary form maps back to itself
    (void)modelArrayWithDictArray<T>(input, scope);
}

// A record with every kind of archived value, nested records included.
struct FuzzRecord {
    int64_t number = 0;
    std::optional<std::string> text;
    std::vector<std::vector<NSArchivePoint>> lines;
    std::vector<std::shared_ptr<FuzzRecord>> children;
    Json json;
    static const char* archiveClassName() { return "FuzzRecord"; }
    void encodeWithCoder(NSKeyedArchiver& coder) const
    {
        coder.encodeInteger(number, "number");
        coder.encodeString(text, "text");
        coder.encodePointLists(lines, "lines");
        coder.encodeObjects(children, "children");
        coder.encodeJson(json, "json");
    }
    static std::shared_ptr<FuzzRecord> initWithCoder(NSKeyedUnarchiver& coder)
    {
        auto r = std::make_shared<FuzzRecord>();
        r->number = coder.decodeIntegerForKey("number");
        r->text = coder.decodeStringForKey("text");
        r->lines = coder.decodePointListsForKey("lines");
        r->children = coder.decodeArrayOfObjectsOfClass<FuzzRecord>("children");
        r->json = coder.decodeJsonForKey("json");
        (void)coder.decodeDateForKey("date");
        (void)coder.decodeDataForKey("data");
        return r;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto json = JSON::parse(bytes)) {
        for (DictScope scope : { DictScope::Service, DictScope::Device }) {
            roundTrip<RZPublishModel>(*json, scope);
            roundTrip<RZModelLayout>(*json, scope);
            roundTrip<RZWorkList>(*json, scope);
            roundTrip<RZFollowWork>(*json, scope);
            roundTrip<RZAttention>(*json, scope);
            roundTrip<RZTopic>(*json, scope);
            roundTrip<RZNewMessage>(*json, scope);
            roundTrip<RZBgmModel>(*json, scope);
            roundTrip<RZMainSettingModel>(*json, scope);
        }
        if (auto entry = modelWithKeyValues<RZWorkList>(*json)) {
            (void)entry->day(NSDate { 1436085000 });
            (void)entry->month(NSDate { 1436085000 });
        }
        if (auto item = modelWithKeyValues<RZFollowWork>(*json))
            (void)item->CreateAt(NSDate { 1436085000 });
    }
    (void)NSDateQX::dateFromServiceText(bytes);
    if (auto record = NSKeyedUnarchiver::unarchiveObjectWithData<FuzzRecord>(bytes)) {
        const std::string again = NSKeyedArchiver::archivedDataWithRootObject(*record);
        FUZZ_CHECK(NSKeyedUnarchiver::unarchiveObjectWithData<FuzzRecord>(again)); // an archive we wrote reads back
    }
    return 0;
}
