// The sheet of the page elements in docs/editor-elements.png, rendered by the headless host: every
// page of the demo work "元素一览" on its own canvas (the texts, the picture under its round mask, the
// multi-picture strip, the replaceable picture, the map, the video, the two sign-ups, the panorama),
// then a styled text being edited in its sticker frame, a selected single-line text with the shared
// input bar, an upload under its mask and a failed upload's error view. The pictures are the ones the
// local stand-in serves. Every run compares the sheet with the picture in docs/ and rewrites it when
// the pixels differ.
#include "CanvasTestSupport.h"
#include "support/DocPicture.h"

#include "../UIKit/UIKitTestSupport.h"

#include <CoreGraphics/CGImage.h>
#include <DemoService.h>
#include <Edit/Model/RZPublishModel.h>
#include <Edit/View/EditCellViews/RZEditApplyImageView.h>
#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Edit/View/EditCellViews/RZEditRichImageView.h>
#include <Edit/View/EditCellViews/RZEditSingleTextView.h>
#include <Edit/View/EditCellViews/RZEditTextView.h>
#include <Edit/View/Panels/RZTextInputView.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSUserDefaults.h>
#include <Host/HeadlessHost.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZUploadProvider.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Network/HTTPClient.h>
#include <OrchidLocal.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITextField.h>
#include <UIKit/UIWindow.h>
#include <WebImage/ImageManager.h>

#include <cmath>
#include <cstdlib>

using namespace canvas_test;
using namespace uikit_test;

namespace {

uint32_t rgbOf(uint32_t argb) { return argb & 0xffffff; }
int colourDistance(uint32_t a, uint32_t b)
{
    return std::abs(int(a >> 16 & 0xff) - int(b >> 16 & 0xff)) + std::abs(int(a >> 8 & 0xff) - int(b >> 8 & 0xff)) + std::abs(int(a & 0xff) - int(b & 0xff));
}

class ElementSheetTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        NSDate::useSystemNow();
        UIKeyboard::reset();
        ASSERT_TRUE(DemoService::start(server));
        RZServiceConfig::reset();
        RZServiceConfig::overrideConfiguration(server.serviceConfiguration());
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        ImageManager::setImageCache(ImageCache::createWithDirectory((tempDir / "images").string()));
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(375, 667), 2, false, false });
        editor = std::make_shared<RecordingEditor>();
    }
    void TearDown() override
    {
        if (window)
            window->removeFromSuperview();
        window.reset();
        host.reset();
        runUntil([] { return false; }, 0.05);
        server.stop();
        ImageManager::setImageCache(nullptr);
        RZUserInfoModel::removeSignIn();
        RZServiceConfig::reset();
        RZUploadProvider::invalidate();
        RZNetWorkTool::hooks() = {};
        NSUserDefaults::resetStandardUserDefaults();
        UIKeyboard::reset();
        CanvasTest::TearDown();
    }

    // The demo account's work of every element family, signed in as its owner.
    std::shared_ptr<RZPublishModel> demoWork()
    {
        bool booted = false;
        RZNetWorkTool::bootStart([&](bool) { booted = true; });
        EXPECT_TRUE(runUntil([&] { return booted; }, 20));
        Json works = server.state()["works"];
        for (auto it = works.begin(); it != works.end(); ++it)
            if (it.value().value("Name", "") == "元素一览") {
                const int64_t owner = it.value().value("UserId", int64_t(0));
                Json profile = { { "Id", owner }, { "nickname", "folio" } };
                RZUserInfoModel::archiveUserIfo(server.issueToken(owner), profile, std::nullopt);
                RZSqliteTool::setSignedInUserID(owner);
                return NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(it.value());
            }
        return nullptr;
    }

    // A new canvas of `page` in a key window of its own with the shared input bar, its pictures loaded.
    std::shared_ptr<RZEditMainView> show(const std::shared_ptr<RZPublishModel>& work, size_t page)
    {
        if (window)
            window->removeFromSuperview();
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->setBackgroundColor(UIColor::colorWithRed(236 / 255.0, 236 / 255.0, 236 / 255.0, 1));
        bar = RZTextInputView::inputView();
        bar->setFrame(CGRectMake(0, 667 - 50, 375, 50));
        bar->setHidden(true);
        auto canvas = RZEditMainView::initWithFrame(canvasFrame());
        canvas->delegate = editor;
        canvas->inputView = bar;
        canvas->setIndex(int64_t(page));
        canvas->workID = work->ID;
        canvas->themeId = work->ThemeId;
        canvas->setOldPage(work->Pages[page]);
        canvas->setCenter(CGPointMake(187.5, 333.5));
        window->addSubview(canvas);
        window->addSubview(bar);
        window->makeKeyAndVisible();
        settle();
        // The pictures of the picture elements (the strip's items too) arrive in their own time.
        EXPECT_TRUE(runUntil([&] { return picturesShown(*canvas); }, 10));
        settle();
        return canvas;
    }
    static bool picturesShown(const RZEditMainView& canvas)
    {
        for (const auto& e : canvas.editViews) {
            if (auto picture = std::dynamic_pointer_cast<RZEditImageView>(e); picture && !picture->originalPicture())
                return false;
            if (auto strip = std::dynamic_pointer_cast<RZEditRichImageView>(e))
                for (const auto& item : strip->richImageArray)
                    if (!item->originalPicture())
                        return false;
        }
        return true;
    }
    void settle()
    {
        host->advance(0.2);
        runUntil([] { return ImageManager::pendingLoads() == 0; }, 10);
        host->drain();
        host->advance(0.6);
    }
    std::shared_ptr<UIImage> fetchPicture(const std::string& url)
    {
        HTTPRequest request;
        request.url = url;
        std::optional<HTTPResult> got;
        HTTPClient::send(request, [&](const HTTPResult& r) { got = r; });
        runUntil([&] { return got.has_value(); }, 10);
        return got && got->response && got->response->isSuccessStatus() ? UIImage::imageWithData(got->response->body) : nullptr;
    }
    template <class T> std::shared_ptr<T> element(const std::shared_ptr<RZEditMainView>& canvas, size_t i)
    {
        return i < canvas->editViews.size() ? std::dynamic_pointer_cast<T>(canvas->editViews[i]) : nullptr;
    }

    orchid::OrchidLocal server;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<RecordingEditor> editor;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RZTextInputView> bar;
};

// One panel of the sheet: a caption and the picture shown at half its points.
struct Panel {
    std::string caption;
    CGImageRef picture;
};

TEST_F(ElementSheetTest, RendersTheElementSheet)
{
    auto work = demoWork();
    ASSERT_TRUE(work);
    ASSERT_EQ(work->Pages.size(), 8u);
    std::vector<Panel> panels;
    CGRect barFrame = CGRectZero;
    CGRect applyRect = CGRectZero, textRect = CGRectZero, circleRect = CGRectZero; // in canvas points

    // Every family on its demo page.
    const char* families[] = {
        "单行 · 艺术字 · 多行文字",
        "图片 · 遮罩",
        "多图",
        "替换图",
        "地图",
        "视频",
        "高级报名 · 报名",
        "全景",
    };
    for (size_t i = 0; i < work->Pages.size(); ++i) {
        SCOPED_TRACE(families[i]);
        auto canvas = show(work, i);
        ASSERT_FALSE(canvas->editViews.empty());
        if (i == 1)
            circleRect = canvas->editViews[0]->convertRectToView(canvas->editViews[0]->bounds(), canvas);
        auto picture = host->renderView(canvas);
        ASSERT_TRUE(picture);
        panels.push_back({ families[i], picture });
    }

    // A styled text in editing: the tap shows its sticker frame and handles.
    {
        auto canvas = show(work, 0);
        auto text = element<RZEditTextView>(canvas, 1);
        ASSERT_TRUE(text);
        ASSERT_TRUE(host->tap(text));
        window->layoutIfNeeded();
        settle();
        ASSERT_TRUE(text->userResizableView);
        EXPECT_FALSE(text->userResizableView->resizingControl()->isHidden());
        textRect = text->userResizableView->convertRectToView(text->userResizableView->bounds(), canvas);
        panels.push_back({ "艺术字编辑中", host->renderView(canvas) });
    }

    // A selected single-line text with the shared input bar, raised to where the keyboard would stand.
    {
        auto canvas = show(work, 0);
        auto single = element<RZEditSingleTextView>(canvas, 0);
        ASSERT_TRUE(single);
        ASSERT_TRUE(host->tap(single));
        settle();
        EXPECT_FALSE(bar->isHidden());
        barFrame = bar->frame();
        panels.push_back({ "单行文字与输入条", host->renderScreen() });
    }

    // An upload under its mask, uncovered from the bottom at 0.4.
    auto photo = fetchPicture(*work->Pages[3]->Medias[0]->Uri);
    ASSERT_TRUE(photo);
    {
        auto canvas = show(work, 3);
        auto picture = element<RZEditApplyImageView>(canvas, 0);
        ASSERT_TRUE(picture);
        applyRect = picture->convertRectToView(picture->bounds(), canvas);
        picture->addSubview(picture->downLoadMask());
        picture->uploadProgress(0.4);
        host->drain();
        EXPECT_NEAR(picture->downLoadMask()->frame().size.height, picture->bounds().size.height * 0.6, 1e-6);
        panels.push_back({ "上传中", host->renderView(canvas) });
    }

    // A failed upload: the error view over the picture.
    {
        auto canvas = show(work, 3);
        auto picture = element<RZEditApplyImageView>(canvas, 0);
        ASSERT_TRUE(picture);
        server.setUploadProvider("upyun");
        server.failNext("/upyun/folio", orchid::Fault::status(500), 2);
        picture->setImage(photo);
        ASSERT_TRUE(runUntil([&] { return picture->hasErrorView() && !picture->errorView()->isHidden(); }, 10));
        host->drain();
        auto label = std::dynamic_pointer_cast<UILabel>(picture->errorView()->subviews().at(0));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "上传出错,点击重新上传");
        panels.push_back({ "上传出错", host->renderView(canvas) });
    }
    for (const auto& p : panels)
        ASSERT_TRUE(p.picture) << p.caption;
    ASSERT_EQ(panels.size(), 12u);

    // On the canvases' pictures (2 pixels a point).
    auto px = [&](size_t panel, double x, double y) { return rgbOf(panels[panel].picture->pixelAt(size_t(x * 2), size_t(y * 2))); };
    auto brightness = [](uint32_t c) { return int(c >> 16 & 0xff) + int(c >> 8 & 0xff) + int(c & 0xff); };
    // The round mask: the photo in the middle of its element, the page in the element's corner.
    const CGPoint middle = CGPointMake(CGRectGetMidX(circleRect), CGRectGetMidY(circleRect) + circleRect.size.height / 4);
    EXPECT_GT(colourDistance(px(1, middle.x, middle.y), px(0, middle.x, middle.y)), 60) << "the photo shows through the mask";
    EXPECT_LE(colourDistance(px(1, circleRect.origin.x + 3, circleRect.origin.y + 3), px(0, circleRect.origin.x + 3, circleRect.origin.y + 3)), 6)
        << "outside the round window the page shows";
    // The upload mask darkens the top 0.6 of the picture and leaves the rest as it is.
    const double ax = CGRectGetMidX(applyRect) + applyRect.size.width / 4;
    const double covered = applyRect.origin.y + applyRect.size.height * 0.3, clear = applyRect.origin.y + applyRect.size.height * 0.8;
    EXPECT_LT(brightness(px(10, ax, covered)), brightness(px(3, ax, covered)) * 0.7);
    EXPECT_LE(colourDistance(px(10, ax, clear), px(3, ax, clear)), 6);
    // The error view darkens the whole picture.
    EXPECT_LT(brightness(px(11, ax, clear)), brightness(px(3, ax, clear)) * 0.7);
    // The sticker frame's red border along the top of the text being edited, absent before the tap.
    // The frame (254, 36, 84) stands a few points out of the text's own rectangle.
    auto reddish = [](uint32_t c) { return colourDistance(c, 0xfe2454) <= 12; };
    bool red = false, redBefore = false;
    for (double x = textRect.origin.x + 30; x < CGRectGetMaxX(textRect) - 30; x += 0.5)
        for (double y = textRect.origin.y - 8; y <= textRect.origin.y + 3; y += 0.5) {
            red = red || reddish(px(8, x, y));
            redBefore = redBefore || reddish(px(0, x, y));
        }
    EXPECT_TRUE(red);
    EXPECT_FALSE(redBefore);
    // The input bar on the screen, above the keyboard.
    EXPECT_LT(CGRectGetMaxY(barFrame), 667 - 100);
    EXPECT_LE(colourDistance(px(9, barFrame.origin.x + 2, CGRectGetMidY(barFrame)), 0x000000), 30);

    // Four panels a row, each shown at half its points under its caption.
    const double gap = 12, captionHeight = 20, cellW = 375 / 2.0, cellH = 667 / 2.0;
    const size_t columns = 4;
    const size_t rows = (panels.size() + columns - 1) / columns;
    auto sheet = UIView::create(CGRectMake(0, 0, gap + columns * (cellW + gap), gap + rows * (captionHeight + cellH + gap)));
    sheet->setBackgroundColor(UIColor::colorWithRed(236 / 255.0, 236 / 255.0, 236 / 255.0, 1));
    std::vector<CGRect> shownAt;
    for (size_t i = 0; i < panels.size(); ++i) {
        const double x = gap + double(i % columns) * (cellW + gap);
        const double y = gap + double(i / columns) * (captionHeight + cellH + gap);
        sheet->addSubview(folio_test::sheetCaption(panels[i].caption, CGRectMake(x, y, cellW, 16)));
        const double w = CGImageGetWidth(panels[i].picture) / 4.0, h = CGImageGetHeight(panels[i].picture) / 4.0;
        const CGRect at = CGRectMake(x + std::floor((cellW - w) / 2), y + captionHeight, w, h);
        auto view = UIImageView::create(at);
        view->setImage(UIImage::imageWithCGImage(panels[i].picture, 4));
        sheet->addSubview(view);
        shownAt.push_back(at);
    }
    window->removeFromSuperview();
    window = UIWindow::create(sheet->bounds());
    window->addSubview(sheet);
    window->layoutIfNeeded();
    auto picture = host->renderView(sheet);
    ASSERT_TRUE(picture);
    auto at = [&](double x, double y) { return rgbOf(picture->pixelAt(size_t(x * 2), size_t(y * 2))); };
    // The page badge of the first canvas, (252, 70, 93), in its bottom right corner.
    const CGRect first = shownAt[0];
    const double surface = 667 * 0.793 / 2;
    EXPECT_LE(colourDistance(at(CGRectGetMaxX(first) - 18.5 / 2, first.origin.y + surface - 18.5 / 2), 0xfc465d), 12);

    folio_test::keepDocPictureInStep(picture, "editor-elements.png");
}

} // namespace
