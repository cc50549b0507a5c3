/*
 * Turns JSON text into models and compares models with JSON again, so a test can state its input
 * and its expected result in the same form. On the way back, expectMedias converts each element
 * with dict and passes it to expectFields. LayoutStoreTest adds a store under tempDir and one
 * work, which makeWork fills and the recorder points to, so both see the same object. SetUp does
 * not connect the recorder to sw; a test that wants the calls recorded does that itself.
 */
#pragma once
// Pages, layouts and works written as JSON, a per-user store in the temporary folder, and a
// delegate that records what the layout switch asks of the editor.
#include "support/FolioTest.h"

#include <Edit/Model/RZLayoutSwitch.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Tools/RZSqliteTool.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layouttest {

inline std::shared_ptr<RZPublishPageModel> pageFrom(const std::string& text)
{
    auto page = NSObjectDictAndModel::modelWithKeyValues<RZPublishPageModel>(Json::parse(text), DictScope::Device);
    EXPECT_TRUE(page) << text;
    // A failed conversion is recorded, and an empty page is returned so that callers can
    // dereference the result without a check.
    return page ? page : std::make_shared<RZPublishPageModel>();
}

inline std::shared_ptr<RZModelLayout> layoutFrom(const std::string& text)
{
    auto layout = NSObjectDictAndModel::modelWithKeyValues<RZModelLayout>(Json::parse(text), DictScope::Device);
    EXPECT_TRUE(layout) << text;
    return layout ? layout : std::make_shared<RZModelLayout>();
}

// Uses the same scope as pageFrom and layoutFrom, so keys read the same in both directions.
inline Json dict(const RZPublishMedias& m) { return NSObjectDictAndModel::toDictionary(m, DictScope::Device); }

// Each key of `expected` as it must read in `actual`; null means the field is not set.
inline void expectFields(const Json& actual, const Json& expected, const std::string& where)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // A key that is absent becomes null, so an expected null matches both an absent key and a
        // null one. Keys that are not expected are never looked at.
        Json got = actual.contains(it.key()) ? actual[it.key()] : Json();
        // An expected empty list does not come this way: it falls through to plain equality, so
        // the actual value must be an empty list too.
        if (it.value().is_array() && got.is_array() && !it.value().empty() && it.value()[0].is_object()) {
            // A list of records (items): each expected record's keys, in order.
            ASSERT_EQ(got.size(), it.value().size()) << where << " " << it.key();
            for (size_t i = 0; i < got.size(); ++i)
                expectFields(got[i], it.value()[i], where + " " + it.key() + "[" + std::to_string(i) + "]");
        } else if (it.value().is_number() && got.is_number())
            EXPECT_DOUBLE_EQ(got.get<double>(), it.value().get<double>()) << where << " " << it.key();
        else
            EXPECT_EQ(got, it.value()) << where << " " << it.key();
    }
}

inline void expectMedias(const std::vector<std::shared_ptr<RZPublishMedias>>& medias, const Json& expected, const std::string& where)
{
    // Ends this helper before the loop can index past the shorter list.
    ASSERT_EQ(medias.size(), expected.size()) << where;
    for (size_t i = 0; i < medias.size(); ++i)
        expectFields(dict(*medias[i]), expected[i], where + " element " + std::to_string(i));
}

// Keeps calls as text in the order they arrive, such as "reload 2" followed by "finish 2", so a
// test can compare the whole sequence.
struct Recorder : RZLayoutSwitchDelegate {
    RZPublishModel* work = nullptr;
    std::vector<std::string> calls;
    std::shared_ptr<RZPublishPageModel> pageAtReload;
    void layoutSwitchReloadPageAtIndex(int64_t position) override
    {
        calls.push_back("reload " + std::to_string(position));
        // Holds on to the page that stood at the position when the reload came, even if the work's
        // list changes later. A position outside the list is logged but leaves pageAtReload as it
        // was.
        if (work && position >= 0 && static_cast<size_t>(position) < work->Pages.size())
            pageAtReload = work->Pages[static_cast<size_t>(position)];
    }
    void layoutSwitchDidFinish(int64_t position) override { calls.push_back("finish " + std::to_string(position)); }
};

class LayoutStoreTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
        RZSqliteTool::setSignedInUserID(7);
        recorder = std::make_shared<Recorder>();
        // A plain pointer to the fixture's member, valid while the fixture lives.
        recorder->work = &work;
    }
    void TearDown() override
    {
        // Signs out and closes the databases before the base class tears down, the reverse of
        // SetUp.
        RZSqliteTool::setSignedInUserID(0);
        RZSqliteTool::closeDatabases();
        FolioTest::TearDown();
    }
    // A work of the given pages, stored once.
    void makeWork(std::vector<std::shared_ptr<RZPublishPageModel>> pages, int64_t id = 5001)
    {
        work.ID = id;
        work.Name = "作品";
        work.Pages = std::move(pages);
        // A failed save ends this helper but not the calling test, which carries on with the
        // failure recorded.
        ASSERT_TRUE(RZSqliteTool::savePublish(work));
    }

    RZPublishModel work;
    std::shared_ptr<Recorder> recorder;
    RZLayoutSwitch sw;
};

} // namespace layouttest
