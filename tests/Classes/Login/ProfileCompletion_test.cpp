// The profile completion after a new account's sign-in, through the real screens against the
// stand-in: a photo from the library cropped and uploaded, "男", a taken nickname refused, another
// accepted, "下一步", the recommended people (a placeholder until its screen lands) and "完成" back on
// the Profile tab; the save's codes, the nickname filter and cuts, the sex nobody chose, a save
// during the upload, a failed upload, the back that signs out, and the edit form (type 0).
#include "LoginFixture.h"

#include <Edit/Controller/RZImageCropperViewController.h>
#include <Foundation/NSData.h>
#include <Foundation/NSString.h>
#include <Host/TextInputDriver.h>
#include <Main/Tools/RZUploadProvider.h>
#include <Main/View/RZImageView.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UIPlaceholderTextView.h>

#include <filesystem>

namespace {

class ProfileCompletionTest : public LoginFixture {
protected:
    void SetUp() override
    {
        // Goes first, since the library's folder below is made inside the fixture's tempDir.
        LoginFixture::SetUp();
        // A photo library of one real photograph: a red square on blue.
        const auto library = tempDir / "library";
        std::filesystem::create_directories(library);
        // The photo is 400 wide and its crop 300, so a width of 300 later tells that the cropped
        // picture is shown.
        auto photo = makeImage(400, 300, [](size_t x, size_t y) { return (x > 120 && x < 280 && y > 70 && y < 230) ? argb(255, 220, 30, 30) : argb(255, 30, 60, 200); });
        // A fatal failure in SetUp keeps the test body from running, so no case starts without its
        // photo.
        ASSERT_TRUE(NSData::writeToFile(*UIImageJPEGRepresentation(photo, 0.9), (library / "IMG_0001.jpg").string(), true));
        UIImagePickerController::setPhotoLibraryPath(library.string());
    }

    // A new account signed in through the account screen: the completion screen in front.
    std::shared_ptr<RZSettingUserInfoController> openCompletion(const std::string& name = "newbie")
    {
        // The name doubles as the nickname, so until a save is accepted the record says "newbie"
        // in the cases that use the default.
        userID = server.addUser(name, "secret1", name);
        // Both flags are set, the user being new and having to rename; either one alone leads to
        // the completion too.
        EXPECT_TRUE(server.setUserFlags(userID, true, true));
        auto login = openSignIn();
        // An ASSERT cannot be used in a function that returns a value, so failures come back as
        // null and the callers assert the result.
        if (!login)
            return nullptr;
        auto account = openAccount(login);
        if (!account)
            return nullptr;
        signInWith(account, name, "secret1");
        settle([&] { return bool(std::dynamic_pointer_cast<RZSettingUserInfoController>(front())); }, 5);
        advance(1);
        auto completion = std::dynamic_pointer_cast<RZSettingUserInfoController>(front());
        EXPECT_TRUE(completion) << "in front: " << frontName();
        return completion;
    }
    // The avatar tapped, the library's photo picked and the crop confirmed, as a person does.
    void pickAndCropAvatar(const std::shared_ptr<RZSettingUserInfoController>& screen)
    {
        // A failed ASSERT in here ends this helper only; the calling test goes on to its next
        // line.
        ASSERT_TRUE(host->tap(screen->iconImageView));
        advance(1);
        // The screen holds its picker weakly: lock() yields null once the picker is gone, which is
        // also how a later check sees that it went.
        auto picker = std::dynamic_pointer_cast<UIImagePickerController>(screen->picker.lock());
        ASSERT_TRUE(picker) << "the photo library is presented";
        EXPECT_EQ(picker->sourceType, UIImagePickerControllerSourceTypePhotoLibrary);
        ASSERT_TRUE(picker->pickPhotoAtIndex(0));
        advance(1);
        // Looked up on the picker, which is a navigation controller, since the crop screen is
        // pushed there.
        auto cropper = std::dynamic_pointer_cast<RZImageCropperViewController>(picker->topViewController());
        ASSERT_TRUE(cropper) << "the crop screen is pushed on the picker";
        EXPECT_TRUE(cropper->isThumbImage);
        // First real time, then the test's clock, so that work on either has run before the crop
        // is confirmed.
        settle([] { return false; }, 0.3);
        advance(0.5);
        cropper->confirrm(nullptr);
        advance(1);
    }
    // The last save the stand-in saw.
    Json lastSave() const
    {
        // Null when no save was seen. A save that was refused counts as well, so a test waits for
        // the outcome it means before reading this.
        auto seen = server.lastRequestTo("/api/User/Personalize");
        return seen ? seen->json : Json(nullptr);
    }
    void setNickname(const std::shared_ptr<RZSettingUserInfoController>& screen, const std::string& name)
    {
        // Typing adds to what is there; without this the new name would be appended to the old
        // one.
        screen->nameTextField->setText(std::string());
        typeInto(screen->nameTextField, name);
    }

    int64_t userID = 0;
};

} // namespace

TEST_F(ProfileCompletionTest, ANewAccountCompletesItsProfileAndEndsOnProfile)
{
    // Holds the nickname "小红" that the first save asks for and is refused.
    const int64_t other = server.addUser("xiaohong", "secret2", "小红");
    ASSERT_GT(other, 0);
    auto screen = openCompletion();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title().value_or(""), "完善个人资料");
    EXPECT_FALSE(screen->noteTextView) << "no introduction in the completion";
    ASSERT_TRUE(screen->nextBtn);
    EXPECT_TRUE(host->findByText("20个字符以内,不支持表情和空格"));
    EXPECT_EQ(successes, 0);

    pickAndCropAvatar(screen);
    EXPECT_TRUE(toastShows("图片上传中..."));
    // The crop has returned but the upload goes on in real time; the address is not there before
    // it ends.
    ASSERT_TRUE(settle([&] { return !screen->isUploading(); }, 15));
    ASSERT_TRUE(screen->iconImageView->url);
    EXPECT_TRUE(server.uploadedObject(*screen->iconImageView->url)) << "the cropped photo is on the service";
    EXPECT_FALSE(screen->picker.lock() && screen->picker.lock()->presentingViewController()) << "the picker went";
    EXPECT_EQ(CGImageGetWidth(screen->iconImageView->image()->CGImage()), 300u);

    ASSERT_TRUE(host->tap(screen->boyBtn));
    // The choice is 1 for "男" and 2 for the other button; it is a number here and text in the
    // request.
    EXPECT_EQ(screen->sex, std::optional<int64_t>(1));
    EXPECT_TRUE(screen->boyBtn->isSelected());

    // A nickname another user holds.
    setNickname(screen, "小红");
    ASSERT_TRUE(host->tap(screen->nextBtn));
    EXPECT_TRUE(waitForToast("昵称被占用"));
    EXPECT_EQ(front(), screen) << "the screen stays";
    // The file is read again after the refusal, so this is what was stored and not what the screen
    // shows.
    EXPECT_EQ(RZUserInfoModel::takeUserToken()->nickname.value_or(""), "newbie") << "a refused save writes nothing";
    // Lets the refusal's toast run out before the next attempt.
    advance(1);

    setNickname(screen, "小新");
    ASSERT_TRUE(host->tap(screen->nextBtn));
    // The next screen appears only after an accepted save, so from here on the last save is the
    // one with "小新" and not the refused one before it.
    ASSERT_TRUE(settle([&] { return frontName() == "RZMayFollowing"; }, 5)) << "in front: " << frontName();
    advance(1);
    const Json body = lastSave();
    EXPECT_EQ(body["Nickname"], "小新");
    EXPECT_EQ(body["Sex"], "1") << "the sex as text";
    EXPECT_EQ(body["HeadPhoto"], *screen->iconImageView->url);
    EXPECT_FALSE(body.contains("Introduction"));

    auto record = RZUserInfoModel::takeUserToken();
    ASSERT_TRUE(record && record->isSignedIn());
    EXPECT_EQ(record->nickname.value_or(""), "小新");
    EXPECT_EQ(record->sex, 1);
    EXPECT_EQ(record->headimgurl, screen->iconImageView->url);
    // The "-" tells an empty introduction from a missing one: the request carries none, yet the
    // record must hold an empty text.
    EXPECT_EQ(record->Introduction.value_or("-"), "");
    EXPECT_EQ(RZUserInfoModel::shareUserinfoModel()->nickname, record->nickname) << "the process-wide record follows";
    EXPECT_EQ(successes, 0) << "the success waits for the recommended people";

    // "完成" on the recommended people: the success, the stack gone, the Profile tab.
    auto people = std::dynamic_pointer_cast<RZMayFollowing>(front());
    ASSERT_TRUE(people) << "the recommended follows";
    ASSERT_TRUE(host->tap(people->doneButton()));
    advance(1);
    // Exactly one run in the whole flow: it was still 0 when the save had been accepted.
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(presented());
    EXPECT_EQ(tabBar()->selectedIndex(), 1);

    // The service no longer counts the user as new: the next sign-in goes straight through.
    RZUserInfoModel::removeSignIn();
    launchToTabBar();
    // Counts afresh, so that the 1 below belongs to the second sign-in, which has to succeed
    // without the completion.
    successes = 0;
    auto login = openSignIn();
    auto account = openAccount(login);
    signInWith(account, "newbie", "secret1");
    settle([&] { return !presented(); }, 5);
    EXPECT_EQ(successes, 1);
}

TEST_F(ProfileCompletionTest, EachCodeOfTheSaveShowsItsMessageAndWritesNothing)
{
    auto screen = openCompletion();
    ASSERT_TRUE(screen);
    struct Case {
        int code;
        std::string toast;
    };
    // The last row expects a HUD without text: toasts() turns a missing label into an empty
    // string, so waiting for "" needs a HUD to be showing but no words in it.
    for (const Case& c : { Case { 400, "昵称不能有特殊字符哦" }, Case { 1004, "昵称被占用" }, Case { 1005, "每周只能更换一次昵称。" }, Case { 500, "" } }) {
        SCOPED_TRACE(c.code);
        server.failNext("/api/User/Personalize", orchid::Fault::code(c.code));
        // The remainders give 别名1, 别名3, 别名4 and 别名3. These pass the field's filter and differ from
        // "newbie", so a save written in spite of its code would show in the record.
        setNickname(screen, "别名" + std::to_string(c.code % 7));
        // Requests pile up over the rows, so each one waits for one more than it found.
        const size_t before = server.requestsTo("/api/User/Personalize").size();
        host->tap(screen->nextBtn);
        ASSERT_TRUE(server.waitForRequests("/api/User/Personalize", before + 1));
        EXPECT_TRUE(waitForToast(c.toast));
        EXPECT_EQ(front(), screen);
        EXPECT_EQ(RZUserInfoModel::takeUserToken()->nickname.value_or(""), "newbie");
        // Clears this row's toast, so the next row cannot be satisfied by it.
        advance(1.5);
    }
    // An empty nickname is not sent.
    screen->nameTextField->setText(std::string());
    // Counted anew, because the rows above have already sent saves; the number must stay the same.
    const size_t before = server.requestsTo("/api/User/Personalize").size();
    host->tap(screen->nextBtn);
    EXPECT_TRUE(toastShows("昵称不能为空哦"));
    settle([] { return false; }, 0.2);
    EXPECT_EQ(server.requestsTo("/api/User/Personalize").size(), before);
}

TEST_F(ProfileCompletionTest, TheServiceRefusesWhatTheScreenWouldNot)
{
    // The stand-in's own rules, as a caller that skips the screen meets them.
    auto screen = openCompletion();
    ASSERT_TRUE(screen);
    struct Case {
        std::string nickname;
        int code;
    };
    const int64_t other = server.addUser("xiaohong", "secret2", "小红");
    ASSERT_GT(other, 0);
    // The order matters. The refused names do not use up the weekly change, "新名字" does, so "又一个名字"
    // meets 1005. Sending "新名字" again is accepted, as it is the current name and changes nothing.
    for (const Case& c : { Case { "带 空格", 400 }, Case { "emoji😀", 400 }, Case { "小红", 1004 }, Case { "新名字", 200 }, Case { "又一个名字", 1005 }, Case { "新名字", 200 } }) {
        SCOPED_TRACE(c.nickname);
        // Stays 0 until a callback runs, which is none of the expected codes.
        int64_t code = 0;
        bool done = false;
        // Posted directly, because the nickname field would never let the blank or the emoji
        // through. The user is signed in since openCompletion.
        RZNetWorkTool::rzPostWithURL(RZServiceConfig::signInBase() + "/api/User/Personalize", Json { { "Nickname", c.nickname } },
            [&](const Json&) { code = 200, done = true; }, [&](const RZFailure& f) { code = f.code(), done = true; });
        ASSERT_TRUE(settle([&] { return done; }));
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(ProfileCompletionTest, TheNicknameFieldRefusesSpecialCharactersAndCutsAtTwenty)
{
    auto screen = openCompletion();
    ASSERT_TRUE(screen);
    struct Key {
        std::string text;
        bool accepted;
    };
    // An empty text is a deletion and has to be accepted, or nothing could be erased. Text of
    // several characters is judged as a whole: "文字" passes, while "a b" fails for its blank alone.
    // Letters are not accepted across the board, as "é" shows.
    const std::vector<Key> keys = { { "a", true }, { "Z", true }, { "7", true }, { "_", true }, { "中", true }, { "文字", true }, { "➋", true },
        { "➊➋", true }, { "", true }, { " ", false }, { "😀", false }, { "!", false }, { "，", false }, { "a b", false }, { "-", false }, { "é", false } };
    // Asks the delegate method itself with an empty range at the start; the field's text is not
    // changed by the question.
    for (const auto& k : keys)
        EXPECT_EQ(screen->shouldChangeCharactersInRange(*screen->nameTextField, NSRange { 0, 0 }, k.text), k.accepted) << "\"" << k.text << "\"";

    // Typed keys: the refused ones never reach the field.
    screen->nameTextField->setText(std::string());
    host->tap(screen->nameTextField);
    // Each character is a change of its own here, so only the blank and the "!" are lost. Sent as
    // one change, the text would be refused whole, like "a b" above.
    typeKeys("ab c!d");
    EXPECT_EQ(screen->nameTextField->text(), "abcd");

    // A 21st character with a Latin keyboard: cut to 20 and told.
    TextInputDriver::switchKeyboard("en-US");
    setNickname(screen, std::string(20, 'x'));
    EXPECT_EQ(screen->nameTextField->text(), std::string(20, 'x'));
    // Twenty characters went in uncut just before; this is the first one over the limit.
    host->typeText("y");
    EXPECT_EQ(screen->nameTextField->text(), std::string(20, 'x'));
    EXPECT_TRUE(toastShows("超过最大字数了哦"));
    advance(1);

    // With the Chinese keyboard the cut waits until the composition is committed.
    setNickname(screen, std::string(19, 'x'));
    TextInputDriver::compose("zhongwen");
    // The eight letters of "zhongwen" count as part of the text while composing, 27 in all.
    // Cutting now would destroy the composition before it became a word.
    EXPECT_EQ(NSString::length(screen->nameTextField->text()), 19u + 8u) << "composing: no cut";
    // The two committed characters replace the eight letters: 19 + 2 = 21, one too many, so "文" is
    // dropped.
    TextInputDriver::commit("中文");
    EXPECT_EQ(screen->nameTextField->text(), std::string(19, 'x') + "中") << "cut to 20 UTF-16 units once committed";
    // The keyboard belongs to the driver and not to this screen, so it is put back for whatever
    // types next.
    TextInputDriver::switchKeyboard("en-US");
}

TEST_F(ProfileCompletionTest, NobodysSexIsShownUnchosenAndSentOnlyOnceChosen)
{
    auto screen = openCompletion();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->boyBtn->isSelected());
    EXPECT_FALSE(screen->girlbtn->isSelected());
    EXPECT_FALSE(screen->selectedBtn.lock());
    // Unchosen is an empty optional and not 0. That keeps "Sex" out of the request altogether,
    // while the record on file shows 0.
    EXPECT_FALSE(screen->sex);
    setNickname(screen, "无性别");
    host->tap(screen->nextBtn);
    ASSERT_TRUE(settle([&] { return frontName() == "RZMayFollowing"; }, 5));
    EXPECT_FALSE(lastSave().contains("Sex"));
    EXPECT_EQ(RZUserInfoModel::takeUserToken()->sex, 0);

    // Chosen, then chosen again: the second tap on the same button changes nothing.
    screen->navigationController()->popViewControllerAnimated(false);
    // The recommended people are popped off, and the same completion screen is used for a second
    // save.
    advance(1);
    host->tap(screen->girlbtn);
    // A button that toggled would be unselected by this tap and leave no sex chosen.
    host->tap(screen->girlbtn);
    EXPECT_EQ(screen->sex, std::optional<int64_t>(2));
    host->tap(screen->boyBtn);
    // The two buttons exclude each other: choosing one has to release the other.
    EXPECT_FALSE(screen->girlbtn->isSelected());
    host->tap(screen->girlbtn);
    host->tap(screen->nextBtn);
    ASSERT_TRUE(settle([&] { return frontName() == "RZMayFollowing"; }, 5));
    EXPECT_EQ(lastSave()["Sex"], "2");
}

TEST_F(ProfileCompletionTest, ASaveDuringTheUploadWaitsForItsAddress)
{
    auto screen = openCompletion();
    ASSERT_TRUE(screen);
    setNickname(screen, "等一等");
    // The picture's upload (named by the view's GUID) is held back.
    server.failNext(screen->iconImageView->anewGuid(), orchid::Fault::delay(1500));
    // The fault is already in place, as the upload starts by itself once the crop is confirmed.
    pickAndCropAvatar(screen);
    // If the upload were over by now, the rest would not test a waiting save at all.
    ASSERT_TRUE(screen->isUploading());
    // The upload's spinner covers the screen; a save that comes all the same (the action itself)
    // waits for the address.
    screen->nextStep();
    EXPECT_TRUE(screen->isSaveWaiting());
    // Real time passes while the upload is still held back, enough for a save sent too early to
    // show up.
    settle([] { return false; }, 0.5);
    EXPECT_TRUE(server.requestsTo("/api/User/Personalize").empty()) << "nothing is sent while the picture travels";
    // nextStep() is not called again: the waiting save has to go out on its own when the upload
    // ends.
    ASSERT_TRUE(settle([&] { return !server.requestsTo("/api/User/Personalize").empty(); }, 15));
    ASSERT_TRUE(screen->iconImageView->url);
    EXPECT_EQ(lastSave()["HeadPhoto"], *screen->iconImageView->url) << "the new picture's address, not the old one";
    ASSERT_TRUE(settle([&] { return frontName() == "RZMayFollowing"; }, 5));
    EXPECT_EQ(RZUserInfoModel::takeUserToken()->headimgurl, screen->iconImageView->url);
}

TEST_F(ProfileCompletionTest, AFailedUploadPutsTheOldPictureBack)
{
    auto screen = openCompletion();
    ASSERT_TRUE(screen);
    // May be empty, for a user without a picture; the checks below compare it as it is, empty or
    // not.
    const auto before = screen->iconImageView->url;
    // Makes the upload ask /Upload/Provider again and so meet the fault; a provider kept from
    // earlier could let it through.
    RZUploadProvider::invalidate();
    server.failNext("/Upload/Provider", orchid::Fault::status(500), 5);
    pickAndCropAvatar(screen);
    ASSERT_TRUE(settle([&] { return !screen->isUploading(); }, 15));
    EXPECT_TRUE(waitForToast("上传失败请检查网络"));
    EXPECT_EQ(screen->iconImageView->url, before);
    // The picture that never reached the service is not shown over the kept address.
    auto shown = screen->iconImageView->image();
    // Either no picture or one that is not 300 wide, the width of the crop.
    EXPECT_TRUE(!shown || CGImageGetWidth(shown->CGImage()) != 300u);
    setNickname(screen, "照旧");
    host->tap(screen->nextBtn);
    ASSERT_TRUE(settle([&] { return frontName() == "RZMayFollowing"; }, 5));
    // A save without "HeadPhoto" is read as no address, so the comparison holds for a user who had
    // no picture as well as for one whose old address is sent again.
    EXPECT_EQ(lastSave().contains("HeadPhoto") ? std::optional<std::string>(lastSave()["HeadPhoto"].get<std::string>()) : std::nullopt, before);
}

TEST_F(ProfileCompletionTest, BackFromTheCompletionSignsTheUserOutAgain)
{
    auto screen = openCompletion();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(RZUserInfoModel::takeUserToken());
    screen->back();
    advance(1);
    // The sign-out is checked in three places: the record as loaded, the process-wide one, and the
    // file on disk.
    EXPECT_EQ(RZUserInfoModel::takeUserToken(), nullptr) << "the sign-in file is gone";
    EXPECT_FALSE(RZUserInfoModel::shareUserinfoModel()->isSignedIn());
    EXPECT_FALSE(std::filesystem::exists(RZUserInfoModel::archivePath()));
    // Only the completion is left; the sign-in stack stays up, so another sign-in can follow.
    EXPECT_TRUE(presented()) << "back on the sign-in stack";
    EXPECT_EQ(successes, 0);
}

TEST_F(ProfileCompletionTest, TheEditFormSavesAFreshCopyAndKeepsWhatChangedMeanwhile)
{
    const int64_t id = server.addUser("folio", "folio123", "小Folio");
    auto record = std::make_shared<RZUserInfoModel>();
    record->ID = id;
    record->usr_token = server.issueToken(id);
    record->nickname = "小Folio";
    record->Introduction = "旧的签名";
    record->sex = 2;
    // Written before the launch, so the app comes up signed in and no sign-in screen is needed.
    RZUserInfoModel::archiveUserModel(record);
    launchToTabBar();

    // No type is set, which leaves the edit form: the introduction field and a save button take
    // the place of "下一步".
    auto screen = RZSettingUserInfoController::create();
    tabBar()->navigationController()->pushViewController(screen, false);
    advance(1);
    EXPECT_EQ(screen->title().value_or(""), "修改资料");
    ASSERT_TRUE(screen->noteTextView);
    ASSERT_TRUE(screen->saveBtn);
    EXPECT_EQ(screen->noteTextView->text(), "旧的签名");
    EXPECT_TRUE(screen->girlbtn->isSelected());

    // Meanwhile the counts and the message flag change in the record.
    auto meanwhile = RZUserInfoModel::takeUserToken();
    // Changed after the screen was opened. If the save wrote back what the screen had loaded then,
    // both values would be lost.
    meanwhile->AllWorks = 7;
    meanwhile->haveNewMessage.set(true);
    RZUserInfoModel::archiveUserModel(meanwhile);

    // The introduction is cut at 50.
    screen->noteTextView->setText(std::string());
    host->tap(screen->noteTextView);
    TextInputDriver::switchKeyboard("en-US");
    host->typeText(std::string(60, 'q'));
    // All 60 characters arrive in one go and the first 50 are kept; the same 50 must be what is
    // sent.
    EXPECT_EQ(NSString::length(screen->noteTextView->text()), 50u);
    screen->nameTextField->setText(std::string());
    typeInto(screen->nameTextField, "新Folio");
    EXPECT_TRUE(screen->saveBtn->isEnabled());
    host->tap(screen->saveBtn);
    // An accepted save pops the form, so the request and the record are read only after it has
    // left.
    ASSERT_TRUE(settle([&] { return tabBar()->navigationController()->topViewController() != screen; }, 5));
    EXPECT_EQ(lastSave()["Introduction"], std::string(50, 'q'));
    auto saved = RZUserInfoModel::takeUserToken();
    EXPECT_EQ(saved->nickname.value_or(""), "新Folio");
    EXPECT_EQ(saved->AllWorks, 7) << "written from a fresh copy";
    EXPECT_TRUE(saved->haveNewMessage.get());
    // The sex was not touched on the form and has to survive the save.
    EXPECT_EQ(saved->sex, 2);
    EXPECT_EQ(RZUserInfoModel::shareUserinfoModel()->nickname.value_or(""), "新Folio");
    EXPECT_TRUE(std::filesystem::exists(RZUserInfoModel::archivePath())) << "type 0 keeps the sign-in";
}
