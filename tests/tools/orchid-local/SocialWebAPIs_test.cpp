// The stand-in's WeChat and Weibo user endpoints as the outside services answer them: a code is
// good once and only with a well-formed app id and secret, a token names one user, and another
// openid or uid is refused; the seeded sign-in flags last until the first profile save.
#include "StandInCall.h"
#include "support/FolioTest.h"

#include <Foundation/NSURL.h>

namespace {

// Seeds users, codes and tokens directly on a local server, then plays the client against it over
// HTTP. The WeChat test trades a code for a token and the token for a profile, the Weibo test goes
// straight from token to profile, and the last test signs in repeatedly around a profile save.
// Refusals are read from errcode in the body for WeChat, from the HTTP status for Weibo, and from
// the answer's code for sign-in.
class SocialWebAPIsTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        ASSERT_GT(server.start(), 0);
    }
    // Passes an empty token: these endpoints take theirs in the query.
    standin::Reply get(const std::string& target) { return standin::call(server.port(), "GET", target, ""); }
    static std::string tokenQuery(const std::string& appid, const std::string& secret, const std::string& code)
    {
        // Only the code is percent-escaped, so the app id and secret passed in must need no
        // escaping.
        return "/wechat/sns/oauth2/access_token?appid=" + appid + "&secret=" + secret + "&code=" + NSURLQuery::percentEscape(code)
            + "&grant_type=authorization_code";
    }

    orchid::OrchidLocal server;
    // "wx" and 16 hex digits pass the form check; "wx123" does not.
    const std::string appid = "wx6a3f0c2d1e5b4a97";
    const std::string secret = "3cf48c6a75147188d55bb2eb93cbed95";
};

} // namespace

TEST_F(SocialWebAPIsTest, AWeChatCodeIsTradedOnceForATokenOfItsUser)
{
    const std::string code = server.weChatCode("OPEN1", "阿微", "http://wx/head.png");
    struct Case {
        std::string appid, secret, code;
        int errcode;
    };
    // The first two cases send the real code with a bad app id or secret. The trade below still
    // succeeds, so a refused attempt must not use the code up.
    for (const Case& c : { Case { "wx123", secret, code, 40013 }, Case { appid, "short", code, 40125 }, Case { appid, secret, "unknown", 40029 } }) {
        auto r = get(tokenQuery(c.appid, c.secret, c.code));
        // A missing errcode reads as 0, which matches none of the expected codes, so a wrongly
        // accepted call fails here.
        EXPECT_EQ(r.json.value("errcode", 0), c.errcode) << r.body;
    }
    auto r = get(tokenQuery(appid, secret, code));
    ASSERT_TRUE(r.json.contains("access_token")) << r.body;
    EXPECT_EQ(r.json["openid"], "OPEN1");
    EXPECT_EQ(get(tokenQuery(appid, secret, code)).json.value("errcode", 0), 40029) << "good once";

    const std::string token = r.json["access_token"];
    auto user = get("/wechat/sns/userinfo?access_token=" + token + "&openid=OPEN1");
    EXPECT_EQ(user.json["nickname"], "阿微");
    EXPECT_EQ(user.json["headimgurl"], "http://wx/head.png");
    // The token is good but belongs to OPEN1, so another openid gets 40003; an unknown token gets
    // 40001.
    EXPECT_EQ(get("/wechat/sns/userinfo?access_token=" + token + "&openid=OTHER").json.value("errcode", 0), 40003);
    EXPECT_EQ(get("/wechat/sns/userinfo?access_token=nope&openid=OPEN1").json.value("errcode", 0), 40001);
}

TEST_F(SocialWebAPIsTest, AWeiboTokenShowsItsOwnUserOnly)
{
    const std::string token = server.weiboToken("5550000042", "微博用户甲");
    auto r = get("/weibo/2/users/show.json?access_token=" + NSURLQuery::percentEscape(token) + "&uid=5550000042&source=2045436852");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json["idstr"], "5550000042");
    EXPECT_EQ(r.json["name"], "微博用户甲");
    // The same token with a uid that differs only in its last digit is refused.
    EXPECT_EQ(get("/weibo/2/users/show.json?access_token=" + NSURLQuery::percentEscape(token) + "&uid=5550000043").status, 400);
    EXPECT_EQ(get("/weibo/2/users/show.json?access_token=nope&uid=5550000042").status, 400);
}

TEST_F(SocialWebAPIsTest, ASeededNewAccountStaysNewUntilItsFirstSave)
{
    const int64_t id = server.addUser("fresh", "secret1", "fresh");
    // The two flags come back from sign-in as IsNewUser true and UsernameModificationRequired
    // false.
    ASSERT_TRUE(server.setUserFlags(id, true, false));
    auto signIn = [&] { return standin::call(server.port(), "POST", "/signin/api/User/Login?v=2", "", Json { { "Folio", { { "Username", "fresh" }, { "Password", "secret1" } } } }); };
    // Signing in twice shows that sign-in alone does not clear the flag; only the save below does.
    for (int i = 0; i < 2; ++i) {
        auto r = signIn();
        ASSERT_EQ(standin::code(r), 200) << r.body;
        EXPECT_EQ(r.json["data"]["IsNewUser"], true) << "until saved, sign-in " << i;
        EXPECT_EQ(r.json["data"]["UsernameModificationRequired"], false);
    }
    const std::string token = signIn().json["data"]["Token"];
    // Sex goes in as the text "2" and must come back as the number 2.
    auto saved = standin::call(server.port(), "POST", "/signin/api/User/Personalize", token, Json { { "Nickname", "新人" }, { "Sex", "2" } });
    ASSERT_EQ(standin::code(saved), 200) << saved.body;
    EXPECT_EQ(saved.json["data"]["Sex"], 2) << "kept as the number the summary answers";
    // The flag is read through a new sign-in, since the earlier answers were given before the
    // save.
    auto after = signIn();
    EXPECT_EQ(after.json["data"]["IsNewUser"], false);
    // A value of "3" is refused with 400 and not stored as it came.
    EXPECT_EQ(standin::code(standin::call(server.port(), "POST", "/signin/api/User/Personalize", token, Json { { "Sex", "3" } })), 400);
}
