// The interaction message and the notice records: the title line, the service time read as UTC and
// worded in the device's calendar, the measured heights, the stored form of a read message, and what
// the store makes of messages that arrive from outside.
#include "support/FolioTest.h"

#include <Database/SQLiteDatabase.h>
#include <Foundation/Device.h>
#include <Foundation/NSDate.h>
#include <Host/HeadlessHost.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Message/Model/RZMessage.h>
#include <Message/Model/RZNewMessage.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>

#include <cfloat>
#include <cmath>

using namespace NSObjectDictAndModel;

namespace {

NSDate shanghai(const char* text) { return NSDateFormatter("yyyy-MM-dd HH:mm:ss", NSTimeZone::timeZoneWithName("Asia/Shanghai").value()).dateFromString(text).value(); }

Json parse(const char* text) { return JSON::parse(text).value(); }

std::shared_ptr<RZNewMessage> message(int64_t type, std::optional<std::string> nickname, bool withCommenter = true)
{
    auto m = std::make_shared<RZNewMessage>();
    if (withCommenter) {
        m->Commenter = std::make_shared<RZMessageCommenter>();
        m->Commenter->Nickname = std::move(nickname);
    }
    m->Comment = std::make_shared<RZMessageComment>();
    m->Comment->Type = type;
    return m;
}

uint32_t rgbOf(const std::shared_ptr<NSMutableAttributedString>& text, size_t at)
{
    auto colour = NSAttributesColor(text->attributesAtIndex(at), NSForegroundColorAttributeName);
    if (!colour)
        return 0xFFFFFFFF;
    CGFloat r = 0, g = 0, b = 0, a = 0;
    colour->getRed(&r, &g, &b, &a);
    return (uint32_t(std::lround(r * 255)) << 16) | (uint32_t(std::lround(g * 255)) << 8) | uint32_t(std::lround(b * 255));
}

class MessageRecords : public FolioTest {};

} // namespace

TEST_F(MessageRecords, TitleLineNamesWhoDidWhatInTwoColours)
{
    struct Case {
        const char* name;
        int64_t type;
        std::optional<std::string> nickname;
        bool commenter;
        std::string text;
        size_t nameLength;
    } cases[] = {
        { "a like", 1, "小明", true, "小明  赞了", 2 },
        { "a comment", 2, "兰兰", true, "兰兰  评论了", 2 },
        { "a reply without a commenter", 3, std::nullopt, false, "佚名  回复了", 2 },
        { "a commenter without a nickname", 2, std::nullopt, true, "佚名  评论了", 2 },
        { "an empty nickname stays empty", 1, "", true, "  赞了", 0 },
        { "a nickname that ends like a verb", 1, "我赞了", true, "我赞了  赞了", 3 },
        { "another type: the name alone", 7, "小明", true, "小明", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = message(c.type, c.nickname, c.commenter);
        auto title = m->selfTitle();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->string(), c.text);
        if (c.nameLength > 0) {
            EXPECT_EQ(rgbOf(title, 0), 0x191A1Bu);
        }
        if (title->length() > c.nameLength) {
            EXPECT_EQ(rgbOf(title, c.nameLength), 0x8E9193u);
            EXPECT_EQ(rgbOf(title, title->length() - 1), 0x8E9193u);
        }
        auto font = NSAttributesFont(title->attributesAtIndex(0));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->pointSize(), 14);
        // Built once: a later change of the commenter does not rebuild it.
        if (m->Commenter)
            m->Commenter->Nickname = "别人";
        EXPECT_EQ(m->selfTitle(), title);
    }
}

TEST_F(MessageRecords, ServiceTimesAreUTCMomentsWordedInTheDevicesCalendar)
{
    // The device is in Shanghai (UTC+8); "now" is 23:00 there on 1 July 2015.
    Device::update([](DeviceFacts& f) { f.timeZone = "Asia/Shanghai"; });
    const NSDate now = shanghai("2015-07-01 23:00:00");
    struct Case {
        const char* sent;
        std::optional<std::string> shown;
        NSDate at;
    } cases[] = {
        { "2015-07-01T14:59:00.1234567", "刚刚", now },       // a minute ago, sent in UTC without an offset
        { "2015-07-01T14:58:01", "刚刚", now },               // 1 minute 59 seconds
        { "2015-07-01T14:58:00", "2分钟前", now },
        { "2015-07-01T14:01:00", "59分钟前", now },
        { "2015-07-01T14:00:00", "1小时前", now },
        { "2015-06-30T16:05:00", "22小时前", now },           // 00:05 today in Shanghai
        { "2015-06-30T15:59:59", "昨天", now },               // 23:59:59 yesterday in Shanghai
        { "2015-06-29T16:00:00", "昨天", now },               // 00:00 yesterday in Shanghai
        { "2015-06-29T15:59:00", "06/29", now },
        { "2015-03-04T04:00:00", "03/04", now },
        { "2014-12-31T04:00:00", "14/12/31", now },
        { "2015-12-31T12:00:00", "15/12/31", shanghai("2016-01-01 08:00:00") }, // 31 December seen on 1 January
        { "2015-07-01 14:59:00", "刚刚", now },              // already in the stored form
        { "2015-07-01", "2015-07-01", now },                  // too short for a moment: as it is
        { "bald", "bald", now },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        RZMessageComment comment;
        comment._CreateAt = c.sent;
        EXPECT_EQ(comment.SelfCeateAt(c.at), c.shown);
    }
    RZMessageComment none;
    EXPECT_EQ(none.SelfCeateAt(now), std::nullopt);
    // A stored relative time is never read back.
    RZMessageComment stale;
    stale._CreateAt = "2015-07-01T14:00:00";
    stale._SelfCeateAt = "刚刚";
    EXPECT_EQ(stale.SelfCeateAt(now), "1小时前");
}

TEST_F(MessageRecords, NormalisedServiceTime)
{
    struct Case {
        std::optional<std::string> stored;
        std::optional<std::string> normalised;
    } cases[] = {
        { "2015-08-01T12:34:56.123", "2015-08-01 12:34:56" },
        { "2015-08-01T12:34:56", "2015-08-01 12:34:56" },
        { "2015-08-01 12:34:56", "2015-08-01 12:34:56" },
        { "2015-08-01T12:34", "2015-08-01 12:34" }, // shorter than 19: kept, only the separator changes
        { "", "" },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        RZMessageComment comment;
        comment._CreateAt = c.stored;
        EXPECT_EQ(comment.CreateAt(), c.normalised) << c.stored.value_or("(none)");
    }
}

TEST_F(MessageRecords, HeightsAreMeasuredInTheColumnsTheRowsDrawIn)
{
    HeadlessHost host(HostOptions { CGSizeMake(320, 568), 2, false, false });
    auto font = [](double size) { return UIFont::fontWithName("FZLanTingHei-L-GBK", size); };
    const std::string longText = "系统将于今晚十点进行例行维护，届时作品的发布、评论与点赞会暂停约半小时，给您带来的不便敬请谅解。维护完成后一切照常。";

    // The comment text: 14 points in 220/320 of the screen; an empty text counts 15.
    RZMessageComment empty;
    empty.Content = "";
    EXPECT_EQ(empty.contentHeight(), 15);
    RZMessageComment comment;
    comment.Content = longText;
    const double expected = NSStringDrawing::boundingRectWithSize(longText, CGSizeMake(220, double(FLT_MAX)),
        NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine,
        { { NSFontAttributeName, font(14) } }).size.height;
    EXPECT_GT(expected, 40);
    EXPECT_DOUBLE_EQ(comment.contentHeight(), expected);
    // Kept: a change of the text does not measure again.
    comment.Content = "短";
    EXPECT_DOUBLE_EQ(comment.contentHeight(), expected);

    // The notice text: 13 points in 240/320 of the screen, the label's own font and column, so the
    // label holds every line of a long notice.
    RZMessage notice;
    notice.Content = longText;
    const double h = notice.textHeight();
    auto label = UILabel::create(CGRectMake(0, 0, 240, 0));
    label->setFont(font(13));
    label->setNumberOfLines(0);
    label->setText(longText);
    EXPECT_NEAR(label->sizeThatFits(CGSizeMake(240, double(FLT_MAX))).height, h, 1.0);
    EXPECT_DOUBLE_EQ(notice._textHeight, h);
    RZMessage blank;
    EXPECT_EQ(blank.textHeight(), 0);
}

TEST_F(MessageRecords, NoticeTimeIsTheDevicesOwnClock)
{
    Device::update([](DeviceFacts& f) { f.timeZone = "Asia/Shanghai"; });
    const NSDate now = shanghai("2015-07-01 23:00:00");
    struct Case {
        std::optional<std::string> creatat;
        std::optional<std::string> shown;
    } cases[] = {
        { "2015-07-01 22:59:30", "刚刚" },
        { "2015-07-01 20:00:00", "3小时前" },
        { "2015-06-30 08:00:00", "昨天" },
        { "2015-01-02 08:00:00", "01/02" },
        { "not a time", std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        RZMessage n;
        n.creatat = c.creatat;
        EXPECT_EQ(n.time(now), c.shown) << c.creatat.value_or("(none)");
    }
    // Every key of a stored notice dictionary lands in its field; a JSON null leaves no value.
    auto n = modelWithKeyValues<RZMessage>(parse(R"({"ID":4,"Title":"t","Content":"c","Thumbnail":null,"Url":"http://x","creatat":"2015-07-01 20:00:00","userInfo":{"a":1}})"),
        DictScope::Device);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Title, "t");
    EXPECT_EQ(n->Thumbnail, std::nullopt);
    EXPECT_EQ(n->Url, "http://x");
    EXPECT_EQ(n->userInfo, parse(R"({"a":1})"));
}

class MessageStore : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        RZSqliteTool::setDatabaseDirectory((tempDir / "db").string());
        RZSqliteTool::setSignedInUserID(42);
    }
    void TearDown() override
    {
        RZSqliteTool::closeDatabases();
        FolioTest::TearDown();
    }
};

TEST_F(MessageStore, AReadMessageReadsBackAsItWasShown)
{
    auto host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(320, 568), 2, false, false });
    Device::update([](DeviceFacts& f) { f.timeZone = "Asia/Shanghai"; });
    const Json item = parse(R"({"Commenter":{"Id":5,"Nickname":"小明","HeadPhoto":"http://h/5.png"},
        "Comment":{"Content":"湖边的柳树真好看，下次也想去。三月底去最好，人也不多。湖边的柳树真好看。","Type":2,"CreateAt":"2015-07-01T14:00:00.250"},
        "Work":{"Id":3,"Title":"春天的西湖","Thumbnail":"http://t/3.jpg"}})");
    ASSERT_EQ(RZSqliteTool::saveReceivedMessages(Json::array({ item })), 1);
    auto list = RZSqliteTool::cacheMessage();
    ASSERT_EQ(list.size(), 1u);
    auto m = list[0];
    EXPECT_FALSE(m->readed);
    const double height = m->Comment->contentHeight();
    m->readed = true;
    const Json stored = m->storedDictionary(shanghai("2015-07-01 23:00:00"));
    EXPECT_FALSE(stored.contains("selfTitle"));
    EXPECT_EQ(stored["Comment"]["CreateAt"], "2015-07-01 14:00:00");
    EXPECT_EQ(stored["Comment"]["SelfCeateAt"], "1小时前");
    EXPECT_DOUBLE_EQ(stored["Comment"]["contentHeight"].get<double>(), height);
    EXPECT_EQ(stored["selfId"], *m->selfId);
    EXPECT_EQ(stored["readed"], true);
    EXPECT_EQ(stored["Work"]["Title"], "春天的西湖");
    // The text the screen stores is that dictionary written out.
    EXPECT_EQ(m->storedText(shanghai("2015-07-01 23:00:00")), JSON::write(stored));
    // A row deleted meanwhile stays deleted; the listed one is marked.
    ASSERT_EQ(RZSqliteTool::saveReadMessages({ { *m->selfId, m->storedText(shanghai("2015-07-01 23:00:00")) }, { "gone", "{}" } }), 1);

    // Read back on a screen of another width: the same record, read, with the height it was shown at.
    host.reset();
    host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(375, 667), 2, false, false });
    list = RZSqliteTool::cacheMessage();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0]->readed);
    EXPECT_EQ(list[0]->selfId, m->selfId);
    EXPECT_DOUBLE_EQ(list[0]->Comment->contentHeight(), height);
    EXPECT_EQ(list[0]->Comment->CreateAt(), "2015-07-01 14:00:00");
    EXPECT_EQ(list[0]->Commenter->HeadPhoto, "http://h/5.png");
    EXPECT_FALSE(RZSqliteTool::haveNotReadMeeeage());
}

TEST_F(MessageStore, WhatArrivesFromOutsideNeitherPicksARowNorMarksItselfRead)
{
    ASSERT_TRUE(RZSqliteTool::saveMessage(parse(R"({"Commenter":{"Id":1,"Nickname":"甲"},"Comment":{"Content":"原来的","Type":2,"CreateAt":"2015-07-01T10:00:00"},"Work":{"Id":3}})")));
    const std::string key = *RZSqliteTool::cacheMessage().at(0)->selfId;
    // An item naming that row and claiming to be read: it becomes a row of its own, unread, and the
    // row it named keeps its text and its read mark.
    Json forged = parse(R"({"Commenter":{"Id":2,"Nickname":"乙"},"Comment":{"Content":"改过的","Type":2,"CreateAt":"2015-07-01T11:00:00"},"Work":{"Id":3},"readed":true})");
    forged["selfId"] = key;
    EXPECT_EQ(RZSqliteTool::saveReceivedMessages(Json::array({ forged, 7, "x" })), 1);
    auto list = RZSqliteTool::cacheMessage();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Comment->Content, "改过的");
    EXPECT_NE(list[0]->selfId, key);
    EXPECT_FALSE(list[0]->readed);
    EXPECT_EQ(list[1]->selfId, key);
    EXPECT_EQ(list[1]->Comment->Content, "原来的");
    EXPECT_TRUE(RZSqliteTool::haveNotReadMeeeage());
}

TEST_F(MessageStore, ABrokenRowIsLeftOutAndTheOthersRead)
{
    ASSERT_EQ(RZSqliteTool::saveReceivedMessages(parse(R"([
        {"Commenter":{"Id":1,"Nickname":"甲"},"Comment":{"Content":"一","Type":2,"CreateAt":"2015-07-01T10:00:00"},"Work":{"Id":3}},
        {"Commenter":{"Id":2,"Nickname":"乙"},"Comment":{"Content":"二","Type":1,"CreateAt":"2015-07-01T09:00:00"},"Work":{"Id":3}}])")), 2);
    {
        auto db = SQLiteDatabase::open((tempDir / "db" / "user_42.sqlite").string());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t_message (userId, selfId, createat, message, haveread) VALUES (42, 'cut', '2015-07-01T11:00:00', '{\"Comment\":{\"Cont', 0);", {}));
        ASSERT_TRUE(db->executeUpdate("INSERT INTO t_message (userId, selfId, createat, message, haveread) VALUES (42, 'list', '2015-07-01T12:00:00', '[1,2]', 0);", {}));
    }
    auto list = RZSqliteTool::cacheMessage();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Comment->Content, "一");
    EXPECT_EQ(list[1]->Comment->Content, "二");
    EXPECT_NE(RZSqliteTool::lastError().find("t_message"), std::string::npos);
}
