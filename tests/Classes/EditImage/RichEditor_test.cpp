// The multi-picture editor and its cells on the headless host against the local stand-in: the grid
// with its Add cell, adding through the photo picker (real photos ticked in its grid, or its finish
// handed Cached photo files), uploads with their progress masks paced by a throttled stand-in and its error view on a
// failure, deleting, reordering by a long-press drag, "完成" waiting for running uploads, "取消",
// the limit of 7 pictures, reused cells and paths that lie outside the app's caches.
#include "../EditPicture/PictureTestSupport.h"

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <ChooseModel/View/RZNarBackButton.h>
#include <Main/Category/NSObjectGuid.h>
#include <Edit/Controller/RZRichImageEditController.h>
#include <Edit/Model/RZPublishMedias.h>
#include <Edit/View/OtherViews/RZRichImageCell.h>
#include <HUD/HUDView.h>
#include <AssetsLibrary/ALAssetsLibrary.h>
#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>

#include <set>

using namespace picture_test;

namespace {

using MediaList = RZRichImageEditController::MediaList;

TEST(RichEditorRules, ADraggedRecordLandsOnTheTargetAndTheOthersKeepTheirOrder)
{
    auto list = [](std::initializer_list<int> ids) {
        MediaList out;
        for (int id : ids) {
            auto r = std::make_shared<RZPublishMedias>();
            r->ID = id;
            out.push_back(r);
        }
        return out;
    };
    auto ids = [](const MediaList& l) {
        std::vector<int64_t> out;
        for (const auto& r : l)
            out.push_back(r->ID);
        return out;
    };
    struct Case {
        size_t from, to;
        std::vector<int64_t> after;
    } cases[] = {
        { 0, 1, { 2, 1, 3, 4, 5 } },
        { 0, 3, { 2, 3, 4, 1, 5 } },
        { 3, 0, { 4, 1, 2, 3, 5 } },
        { 4, 2, { 1, 2, 5, 3, 4 } },
        { 2, 2, { 1, 2, 3, 4, 5 } },
        { 1, 9, { 1, 2, 3, 4, 5 } }, // past the end: nothing moves
    };
    for (const auto& c : cases) {
        auto l = list({ 1, 2, 3, 4, 5 });
        RZRichImageEditController::moveRecord(l, c.from, c.to);
        EXPECT_EQ(ids(l), c.after) << c.from << " -> " << c.to;
    }
    // Item by item as the finger passes each picture: 1 over 2, then over 3, then over 4.
    auto l = list({ 1, 2, 3, 4, 5 });
    for (size_t s = 0; s < 3; ++s)
        RZRichImageEditController::moveRecord(l, s, s + 1);
    EXPECT_EQ(ids(l), (std::vector<int64_t> { 2, 3, 4, 1, 5 }));
    // The mask: the picture's height times what is still to send.
    EXPECT_DOUBLE_EQ(RZRichImageCell::maskHeight(129, 0), 129);
    EXPECT_DOUBLE_EQ(RZRichImageCell::maskHeight(129, 0.25), 96.75);
    EXPECT_DOUBLE_EQ(RZRichImageCell::maskHeight(129, 1), 0);
    EXPECT_DOUBLE_EQ(RZRichImageCell::maskHeight(129, 1.5), 0);
}

struct RecordingRichDelegate : NSObject, RZRichImageVcDelegate {
    std::vector<MediaList> answers;
    void richImageVC(const std::shared_ptr<UIViewController>&, const MediaList& list) override { answers.push_back(list); }
};

class RichEditorTest : public WindowedPictureTest {
protected:
    void SetUp() override
    {
        WindowedPictureTest::SetUp();
        server.setUploadProvider("upyun");
        root = UIViewController::create();
        window->setRootViewController(root);
        host->advance(0.1);
    }
    void TearDown() override
    {
        settle(0.2);
        editor.reset();
        root.reset();
        WindowedPictureTest::TearDown();
    }
    // A picture of the element: served by the stand-in, uploaded long ago.
    std::shared_ptr<RZPublishMedias> servedRecord(const std::string& name, uint32_t colour)
    {
        auto r = std::make_shared<RZPublishMedias>();
        r->Category = 2;
        r->Type = 1;
        r->Uri = servePhoto(name, solidImage(60, 90, colour));
        r->OriginalImage = r->Uri;
        return r;
    }
    // A Cached photo file as the picker writes it: a JPEG under a GUID name in the caches folder.
    // `noisy` makes it large (several megabytes): the connection's buffers take the first part of
    // an upload at once, so only a large body shows a throttled transfer in many steps.
    std::string cachedPhoto(uint32_t colour, bool noisy = false)
    {
        const size_t w = noisy ? 2000 : 120, h = noisy ? 2000 : 160;
        auto picture = makeImage(w, h, [colour, noisy](size_t x, size_t y) {
            if (!noisy)
                return colour;
            const uint32_t n = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u);
            return argb(255, (n >> 3) & 0xff, (n >> 11) & 0xff, (n >> 19) & 0xff);
        });
        const std::string path = Sandbox::cachesDirectory() + "/" + NSObjectGuid::guid();
        EXPECT_TRUE(NSData::writeToFile(CGImageEncodeJPEG(picture->CGImage(), noisy ? 0.98 : 0.5), path, true));
        return path;
    }
    void open(MediaList pictures)
    {
        editor = RZRichImageEditController::create();
        delegate = std::make_shared<RecordingRichDelegate>();
        editor->delagate = delegate;
        root->presentViewController(editor, false);
        editor->setImageMedias(std::make_shared<MediaList>(std::move(pictures)));
        host->advance(0.5);
    }
    std::shared_ptr<RZRichImageCell> cellAt(long i)
    {
        return std::dynamic_pointer_cast<RZRichImageCell>(editor->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0)));
    }
    std::shared_ptr<PicaAssetsPickerController> picker()
    {
        auto nav = std::dynamic_pointer_cast<UINavigationController>(editor->presentedViewController());
        return nav ? std::dynamic_pointer_cast<PicaAssetsPickerController>(nav->topViewController()) : nullptr;
    }
    // The picker's finish as it sends it once the Cached photo files are written.
    void finish(const std::shared_ptr<PicaAssetsPickerController>& p, const std::vector<std::string>& paths)
    {
        editor->PicaAssetsPickerControllerDidFinishWithAssets(p, {}, {}, paths);
    }
    std::vector<std::string> huds() const
    {
        std::vector<std::string> out;
        for (const auto& w : UIWindow::visibleWindows())
            for (const auto& hud : HUDView::allHUDsForView(w))
                if (hud->isShowing())
                    out.push_back(hud->labelText().value_or(""));
        return out;
    }
    // Adds the photo files through the Add cell and its picker.
    void addThroughPicker(const std::vector<std::string>& paths)
    {
        const long add = long(editor->ImageMedias()->size()) - 1;
        auto cell = cellAt(add);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(host->tap(cell));
        host->advance(0.5);
        auto p = picker();
        ASSERT_TRUE(p);
        finish(p, paths);
        host->advance(0.6);
    }
    std::vector<std::shared_ptr<RZPublishMedias>> pictures() const
    {
        MediaList out;
        for (const auto& r : *editor->ImageMedias())
            if (r->Type != 9)
                out.push_back(r);
        return out;
    }

    std::shared_ptr<UIViewController> root;
    std::shared_ptr<RZRichImageEditController> editor;
    std::shared_ptr<RecordingRichDelegate> delegate;
};

TEST_F(RichEditorTest, TheGridShowsThePicturesThenTheAddCellUnderItsBar)
{
    open({ servedRecord("a.png", argb(255, 220, 0, 0)), servedRecord("b.png", argb(255, 0, 200, 0)) });
    ASSERT_EQ(editor->ImageMedias()->size(), 3u);
    EXPECT_EQ(editor->ImageMedias()->back()->Type, 9);
    EXPECT_EQ(editor->upLoadFlags(), (std::vector<std::string> { "YES", "YES", "NO" }));
    auto bar = editor->customNar;
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->superview(), editor->view());
    EXPECT_EQ(bar->backBtn()->titleForState(UIControlStateNormal), std::optional<std::string>("取消"));
    EXPECT_EQ(bar->nextBtn()->titleForState(UIControlStateNormal), std::optional<std::string>("完成"));
    ASSERT_TRUE(editor->longLabel());
    EXPECT_EQ(editor->longLabel()->text(), std::optional<std::string>("长按交换图片位置"));
    // On the screen: the bar at the top, the hint 10 points above the bottom, wherever the grid is.
    const double top = editor->collectionView()->contentOffset().y;
    EXPECT_NEAR(bar->frame().origin.y - top, 0, 0.01);
    EXPECT_NEAR(CGRectGetMaxY(editor->longLabel()->frame()) - top, 667 - 10, 0.01);
    EXPECT_NEAR(editor->longLabel()->center().x, 187.5, 0.01);
    // Every appearance keeps the one bar.
    editor->viewDidAppear(false);
    EXPECT_EQ(editor->customNar, bar);

    auto add = cellAt(2);
    ASSERT_TRUE(add);
    EXPECT_TRUE(CGSizeEqualToSize(add->bounds().size, CGSizeMake(95, 138)));
    EXPECT_TRUE(CGRectEqualToRect(add->coruntImageView->frame(), CGRectMake(9, 9, 86, 129)));
    EXPECT_EQ(add->coruntImageView->image(), UIImage::imageNamed("richimage_add"));
    EXPECT_TRUE(add->deleteBtn->isHidden());
    EXPECT_TRUE(add->downLoadMask()->isHidden());
    EXPECT_TRUE(add->errorView()->isHidden());
    auto first = cellAt(0);
    EXPECT_FALSE(first->deleteBtn->isHidden());
    EXPECT_TRUE(CGRectEqualToRect(first->deleteBtn->frame(), CGRectMake(0, 0, 22, 22)));
    ASSERT_TRUE(waitFor([&] { return first->coruntImageView->image() && first->coruntImageView->image()->size().width == 60; }));
    EXPECT_TRUE(near(pixel(first->coruntImageView->image(), 5, 5), 220, 0, 0, 2));
    EXPECT_TRUE(first->downLoadMask()->isHidden()) << "a picture of the element is not uploaded again";
    EXPECT_TRUE(server.requestsTo("/upyun/folio").empty());
    // A tap on a picture does nothing.
    host->tap(first);
    host->advance(0.5);
    EXPECT_FALSE(editor->presentedViewController());
}

TEST_F(RichEditorTest, AddOpensThePickerForTheRoomLeftAndThePicksLandBeforeTheAddCellAndUpload)
{
    auto a = servedRecord("a.png", argb(255, 220, 0, 0)), b = servedRecord("b.png", argb(255, 0, 200, 0));
    open({ a, b });
    ASSERT_TRUE(host->tap(cellAt(2)));
    host->advance(0.5);
    auto p = picker();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type, 2);
    EXPECT_EQ(p->maximumNumberOfSelectionPhoto, 5);
    EXPECT_EQ(p->index, 2);
    const std::vector<std::string> files = { cachedPhoto(argb(255, 0, 0, 220)), cachedPhoto(argb(255, 230, 220, 0)), cachedPhoto(argb(255, 90, 0, 90)) };
    finish(p, files);
    host->advance(0.6);
    EXPECT_FALSE(editor->presentedViewController()) << "the picker is dismissed";
    auto list = *editor->ImageMedias();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], b);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[2 + i]->Type, 2);
        EXPECT_EQ(list[2 + i]->Category, 2);
        EXPECT_EQ(list[2 + i]->contount, files[i]) << "in the picker's order";
    }
    EXPECT_EQ(list[5]->Type, 9) << "the Add cell stays last";
    // Shown at once from the file, then uploaded; each record takes its address.
    EXPECT_TRUE(near(pixel(cellAt(2)->coruntImageView->image(), 5, 5), 0, 0, 220, 8));
    ASSERT_TRUE(waitFor([&] {
        for (size_t i = 2; i < 5; ++i)
            if (list[i]->OriginalImage.value_or("").empty())
                return false;
        return true;
    }));
    host->advance(0.1);
    std::set<std::string> addresses;
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(list[i]->originalImagePath, std::optional<std::string>(""));
        EXPECT_EQ(list[i]->isLayoutChange, 1);
        EXPECT_FALSE(list[i]->Uri) << "the address goes to OriginalImage only";
        EXPECT_EQ(server.uploadedObject(*list[i]->OriginalImage), NSData::dataWithContentsOfFile(files[i - 2]));
        EXPECT_TRUE(cellAt(long(i))->downLoadMask()->isHidden());
        addresses.insert(*list[i]->OriginalImage);
    }
    EXPECT_EQ(addresses.size(), 3u);
    EXPECT_EQ(editor->upLoadFlags(), (std::vector<std::string> { "YES", "YES", "YES", "YES", "YES", "NO" }));
}

TEST_F(RichEditorTest, AThrottledUploadShrinksTheMaskInStepsAndAFailureShowsTheErrorView)
{
    open({ servedRecord("a.png", argb(255, 220, 0, 0)) });
    server.failNext("/upyun/folio", orchid::Fault::throttle(2));
    addThroughPicker({ cachedPhoto(0, true) });
    auto cell = cellAt(1);
    ASSERT_TRUE(cell);
    auto record = cell->media();
    const double full = cell->coruntImageView->frame().size.height;
    EXPECT_DOUBLE_EQ(full, 129) << "the picture's height, not the cell's";
    std::vector<double> heights;
    ASSERT_TRUE(waitFor([&] {
        if (!cell->downLoadMask()->isHidden()) {
            const double h = cell->downLoadMask()->frame().size.height;
            if (heights.empty() || heights.back() != h)
                heights.push_back(h);
        }
        return !record->OriginalImage.value_or("").empty();
    }, 30));
    host->advance(0.1);
    ASSERT_GE(heights.size(), 6u) << "the mask shrinks in steps";
    EXPECT_DOUBLE_EQ(heights.front(), full) << "it starts covering the whole picture";
    for (size_t i = 1; i < heights.size(); ++i)
        EXPECT_LT(heights[i], heights[i - 1]);
    EXPECT_DOUBLE_EQ(cell->downLoadMask()->frame().origin.y, 9) << "it keeps its top edge";
    EXPECT_TRUE(cell->downLoadMask()->isHidden()) << "gone once uploaded";

    // A failed upload: the error view with its text; the record keeps its path.
    server.failNext("/upyun/folio", orchid::Fault::status(500));
    addThroughPicker({ cachedPhoto(argb(255, 0, 200, 0)) });
    auto failed = cellAt(2);
    ASSERT_TRUE(waitFor([&] { return failed->hasErrorView() && !failed->errorView()->isHidden(); }));
    host->advance(0.1);
    EXPECT_TRUE(failed->downLoadMask()->isHidden());
    EXPECT_FALSE(failed->media()->originalImagePath.value_or("").empty());
    EXPECT_TRUE(failed->media()->OriginalImage.value_or("").empty());
    auto label = std::dynamic_pointer_cast<UILabel>(failed->errorView()->subviews().at(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), std::optional<std::string>("上传出错,请检查网络"));
    // On the picture: green under black at 0.7, the text in white.
    auto shot = host->renderView(failed);
    const uint32_t dim = shot->pixelAt(30 * 2, 20 * 2);
    EXPECT_TRUE(near(dim, 0, 60, 0, 6)) << std::hex << dim;
    int bright = 0;
    for (size_t x = 10; x < 180; ++x)
        for (size_t y = 120; y < 160; ++y)
            bright += redOf(shot->pixelAt(x, y)) > 120 ? 1 : 0;
    EXPECT_GT(bright, 20) << "the error text";
    EXPECT_FALSE(failed->deleteBtn->isHidden());
}

TEST_F(RichEditorTest, TheMaskCoversThePictureRowsStillToSend)
{
    open({});
    // So slow that the mask stands still while it is looked at (the server stops it at the end).
    server.failNext("/upyun/folio", orchid::Fault::throttle(300));
    addThroughPicker({ cachedPhoto(0, true) });
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    // The part the connection takes at once has gone: the mask is part way.
    ASSERT_TRUE(waitFor([&] {
        const double h = cell->downLoadMask()->frame().size.height;
        return !cell->downLoadMask()->isHidden() && h < 125 && h > 20;
    }, 30));
    settle(0.2);
    // Drawn with its picture replaced by a plain one, so the rows can be told apart.
    cell->coruntImageView->setImage(solidImage(86, 129, argb(255, 200, 200, 200)));
    auto shot = host->renderView(cell);
    const double h = cell->downLoadMask()->frame().size.height;
    ASSERT_LT(h, 125);
    auto at = [&](double y) { return shot->pixelAt(50 * 2, size_t(y * 2)); };
    EXPECT_TRUE(near(at(9 + h / 2), 120, 120, 120, 4)) << std::hex << at(9 + h / 2) << " black at 0.4 over the picture";
    EXPECT_TRUE(near(at(9 + h - 1.5), 120, 120, 120, 4)) << "the band reaches its height";
    EXPECT_TRUE(near(at(9 + h + 1.5), 200, 200, 200, 2)) << "and ends there";
    EXPECT_TRUE(near(at(137), 200, 200, 200, 2)) << "the rows sent show plain";
}

TEST_F(RichEditorTest, DeleteRemovesThePictureAndALongPressDragReorders)
{
    MediaList five;
    const uint32_t colours[] = { argb(255, 220, 0, 0), argb(255, 0, 200, 0), argb(255, 0, 0, 220), argb(255, 230, 220, 0), argb(255, 90, 0, 90) };
    for (int i = 0; i < 5; ++i) {
        five.push_back(servedRecord("p" + std::to_string(i) + ".png", colours[i]));
        five.back()->ID = i + 1;
    }
    auto kept = five;
    open(five);
    auto order = [&] {
        std::vector<int64_t> out;
        for (const auto& r : *editor->ImageMedias())
            out.push_back(r->Type == 9 ? -1 : r->ID);
        return out;
    };
    // Drag picture 1 over picture 4: 2, 3, 4, 1, 5, the Add cell last.
    const CGPoint from = host->screenPointOf(cellAt(0)), over = host->screenPointOf(cellAt(3));
    const int finger = host->touchDown(from);
    host->advance(0.6);
    for (int s = 1; s <= 12; ++s) {
        host->touchMove(finger, CGPointMake(from.x + (over.x - from.x) * s / 12, from.y + (over.y - from.y) * s / 12));
        host->advance(0.03);
    }
    EXPECT_EQ(order(), (std::vector<int64_t> { 2, 3, 4, 1, 5, -1 }));
    // Over the Add cell nothing moves.
    host->touchMove(finger, host->screenPointOf(cellAt(5)));
    host->advance(0.03);
    EXPECT_EQ(order(), (std::vector<int64_t> { 2, 3, 4, 1, 5, -1 }));
    host->touchUp(finger);
    host->advance(0.5);
    for (long i = 0; i < 5; ++i) {
        EXPECT_FALSE(cellAt(i)->isHidden());
        EXPECT_DOUBLE_EQ(cellAt(i)->alpha(), 1);
    }
    // A long press on the Add cell starts no drag.
    const int f2 = host->touchDown(host->screenPointOf(cellAt(5)));
    host->advance(0.6);
    host->touchMove(f2, host->screenPointOf(cellAt(0)));
    host->advance(0.1);
    host->touchUp(f2);
    host->advance(0.5);
    EXPECT_EQ(order(), (std::vector<int64_t> { 2, 3, 4, 1, 5, -1 }));

    // The delete button of picture 3 (now at position 1).
    ASSERT_TRUE(host->tap(cellAt(1)->deleteBtn));
    host->advance(0.5);
    EXPECT_EQ(order(), (std::vector<int64_t> { 2, 4, 1, 5, -1 }));
    // "取消": nothing is handed over and the element's own list is as before.
    ASSERT_TRUE(host->tap(editor->customNar->backBtn()));
    host->advance(0.6);
    EXPECT_TRUE(delegate->answers.empty());
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(five, kept);
}

TEST_F(RichEditorTest, DoneWaitsForRunningUploadsAndHandsTheOrderedPicturesOver)
{
    auto a = servedRecord("a.png", argb(255, 220, 0, 0));
    open({ a });
    server.failNext("/upyun/folio", orchid::Fault::throttle(2));
    addThroughPicker({ cachedPhoto(0, true) });
    auto added = pictures().at(1);
    ASSERT_TRUE(RZRichImageCell::isUploading(*added));
    ASSERT_TRUE(host->tap(editor->customNar->nextBtn()));
    host->advance(0.1);
    EXPECT_TRUE(editor->isFinishing());
    EXPECT_EQ(huds(), std::vector<std::string> { "图片上传中..." });
    EXPECT_TRUE(delegate->answers.empty()) << "nothing goes while the picture uploads";
    // A second tap while waiting does nothing more.
    host->tap(editor->customNar->nextBtn());
    ASSERT_TRUE(waitFor([&] { return !delegate->answers.empty(); }, 30));
    host->advance(0.6);
    ASSERT_EQ(delegate->answers.size(), 1u);
    const auto& answer = delegate->answers[0];
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0], a);
    EXPECT_EQ(answer[1], added);
    EXPECT_FALSE(added->OriginalImage.value_or("").empty()) << "handed over with its address";
    EXPECT_EQ(added->originalImagePath, std::optional<std::string>(""));
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(editor->ImageMedias());
    EXPECT_TRUE(huds().empty());
}

TEST_F(RichEditorTest, ARefusedUploadGoesBackWaitingWithAToastAndIsTriedAtTheNextOpening)
{
    open({});
    server.failNext("/upyun/folio", orchid::Fault::status(500));
    const std::string file = cachedPhoto(argb(255, 0, 0, 220));
    addThroughPicker({ file });
    ASSERT_TRUE(host->tap(editor->customNar->nextBtn()));
    ASSERT_TRUE(waitFor([&] { return !delegate->answers.empty(); }));
    host->advance(0.05);
    EXPECT_EQ(huds(), std::vector<std::string> { "上传出错,请检查网络" });
    auto back = delegate->answers.at(0);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->originalImagePath, file);
    host->advance(1);
    // The next opening uploads it again.
    open(back);
    ASSERT_TRUE(waitFor([&] { return !back[0]->OriginalImage.value_or("").empty(); }));
    EXPECT_EQ(server.uploadedObject(*back[0]->OriginalImage), NSData::dataWithContentsOfFile(file));
    EXPECT_TRUE(cellAt(0)->errorView()->isHidden());
}

TEST_F(RichEditorTest, SevenPicturesRefuseAddingAndSixLeaveRoomForOne)
{
    MediaList seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(servedRecord("s" + std::to_string(i) + ".png", argb(255, 30 * i, 100, 100)));
    open(seven);
    editor->collectionView()->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(7, 0), UICollectionViewScrollPositionNone, false);
    host->advance(0.2);
    ASSERT_TRUE(host->tap(cellAt(7)));
    host->advance(0.1);
    EXPECT_EQ(huds(), std::vector<std::string> { "Sorry~这里只支持7张哦" });
    EXPECT_FALSE(editor->presentedViewController());
    host->advance(1);
    root->dismissViewControllerAnimated(false);
    host->advance(0.2);
    seven.pop_back();
    open(seven);
    editor->collectionView()->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(6, 0), UICollectionViewScrollPositionNone, false);
    host->advance(0.2);
    ASSERT_TRUE(host->tap(cellAt(6)));
    host->advance(0.5);
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->maximumNumberOfSelectionPhoto, 1);
    // A picker that hands back more than the room takes only what fits.
    finish(picker(), { cachedPhoto(argb(255, 1, 2, 3)), cachedPhoto(argb(255, 4, 5, 6)) });
    host->advance(0.6);
    EXPECT_EQ(pictures().size(), 7u);
}

TEST_F(RichEditorTest, AnUploadBelongsToItsRecordNotToTheCellThatShowedIt)
{
    open({});
    auto uploaded = servedRecord("done.png", argb(255, 0, 200, 0));
    auto waiting = std::make_shared<RZPublishMedias>();
    waiting->Type = 1;
    waiting->Category = 2;
    waiting->Guid = "template-guid";
    const std::string file = cachedPhoto(0, true);
    waiting->originalImagePath = file;
    waiting->contount = file;
    server.failNext("/upyun/folio", orchid::Fault::throttle(2));
    auto cell = RZRichImageCell::create(CGRectMake(0, 0, 95, 138));
    cell->layoutIfNeeded();
    cell->setMedia(waiting);
    ASSERT_TRUE(RZRichImageCell::isUploading(*waiting));
    const std::string guid = cell->anewGuid();
    EXPECT_EQ(guid.size(), 36u) << "a template record gets a GUID of its own";
    EXPECT_NE(guid, "template-guid");
    EXPECT_FALSE(cell->downLoadMask()->isHidden());
    // The cell is reused for another record: no mask of the first shows there.
    cell->prepareForReuse();
    cell->setMedia(uploaded);
    EXPECT_TRUE(cell->downLoadMask()->isHidden());
    EXPECT_TRUE(cell->errorView()->isHidden());
    // Another cell given the first record again joins its upload rather than starting one.
    auto other = RZRichImageCell::create(CGRectMake(0, 0, 95, 138));
    other->layoutIfNeeded();
    other->setMedia(waiting);
    EXPECT_EQ(other->anewGuid(), guid) << "one GUID per record, whatever cell shows it";
    EXPECT_FALSE(other->downLoadMask()->isHidden());
    ASSERT_TRUE(waitFor([&] { return !waiting->OriginalImage.value_or("").empty(); }, 30));
    EXPECT_EQ(server.requestsTo("/upyun/folio").size(), 1u) << "one upload for the record";
    EXPECT_EQ(uploaded->OriginalImage, uploaded->Uri) << "the record the cell shows now is untouched";
    EXPECT_TRUE(other->downLoadMask()->isHidden());
    // Another template record gets another GUID.
    auto second = std::make_shared<RZPublishMedias>();
    second->Type = 1;
    second->originalImagePath = cachedPhoto(argb(255, 9, 9, 9));
    cell->setMedia(second);
    EXPECT_NE(cell->anewGuid(), guid);
    ASSERT_TRUE(waitFor([&] { return !second->OriginalImage.value_or("").empty(); }));
}

TEST_F(RichEditorTest, OnlyFilesInsideTheCachesAndTmpFoldersAreOpened)
{
    open({});
    // A picture file in Documents, named by a record as a stored work might: not opened.
    const std::string outside = Sandbox::documentsDirectory() + "/elsewhere.png";
    ASSERT_TRUE(NSData::writeToFile(CGImageEncodePNG(solidImage(20, 20, argb(255, 220, 0, 0))->CGImage()), outside));
    const std::string served = servePhoto("uri.png", solidImage(40, 40, argb(255, 0, 0, 220)));
    auto cell = RZRichImageCell::create(CGRectMake(0, 0, 95, 138));
    cell->layoutIfNeeded();
    struct Case {
        std::optional<std::string> contount, countImagePath, Uri;
        uint32_t expect;
        const char* what;
    };
    const std::string inTmp = NSTemporaryDirectory() + "inside.png";
    ASSERT_TRUE(NSData::writeToFile(CGImageEncodePNG(solidImage(20, 20, argb(255, 0, 200, 0))->CGImage()), inTmp));
    Case cases[] = {
        { outside, std::nullopt, served, argb(255, 0, 0, 220), "a path outside: the address instead" },
        { std::nullopt, outside, served, argb(255, 0, 0, 220), "the framed path outside: the address instead" },
        { inTmp, std::nullopt, served, argb(255, 0, 200, 0), "a file in tmp is shown" },
        { Sandbox::cachesDirectory() + "/gone.jpg", std::nullopt, served, argb(255, 0, 0, 220), "a file that is gone: the address" },
    };
    for (const auto& c : cases) {
        auto r = std::make_shared<RZPublishMedias>();
        r->Type = 1;
        r->contount = c.contount;
        r->countImagePath = c.countImagePath;
        r->Uri = c.Uri;
        cell->setMedia(r);
        ASSERT_TRUE(waitFor([&] {
            auto img = cell->coruntImageView->image();
            return img && img != UIImage::imageNamed("folio.jpg");
        })) << c.what;
        EXPECT_TRUE(near(pixel(cell->coruntImageView->image(), 5, 5), redOf(c.expect), greenOf(c.expect), blueOf(c.expect), 3)) << c.what;
    }
    // Nothing usable at all: the placeholder picture.
    auto none = std::make_shared<RZPublishMedias>();
    none->contount = Sandbox::cachesDirectory() + "/gone.jpg";
    cell->setMedia(none);
    EXPECT_EQ(cell->coruntImageView->image(), UIImage::imageNamed("folio.jpg"));
    // A record whose upload file is gone shows the error view.
    auto lost = std::make_shared<RZPublishMedias>();
    lost->Type = 2;
    lost->originalImagePath = Sandbox::cachesDirectory() + "/gone.jpg";
    lost->contount = lost->originalImagePath;
    cell->setMedia(lost);
    EXPECT_EQ(cell->coruntImageView->image(), UIImage::imageNamed("folio.jpg"));
    ASSERT_TRUE(waitFor([&] { return !cell->errorView()->isHidden(); }));
}

} // namespace

// The Add cell through the real photo picker: two photos of the camera roll ticked in its grid and
// "完成" land, as the picker's Cached photo files, before the Add cell in tap order.
TEST_F(RichEditorTest, PhotosTickedInTheRealPickerLandBeforeTheAddCell)
{
    auto library = ALAssetsLibrary::shared();
    auto photo = [](uint32_t colour) {
        auto picture = makeImage(300, 400, [colour](size_t, size_t) { return colour; });
        return CGImageEncodeJPEG(picture->CGImage(), 0.9);
    };
    auto blue = library->addAsset(photo(argb(255, 0, 0, 220)), "blue.jpg");
    auto yellow = library->addAsset(photo(argb(255, 230, 220, 0)), "yellow.jpg");
    ASSERT_TRUE(blue && yellow);
    auto a = servedRecord("a.png", argb(255, 220, 0, 0));
    open({ a });
    ASSERT_TRUE(host->tap(cellAt(1)));
    host->advance(0.5);
    auto p = picker();
    ASSERT_TRUE(p);
    bool loaded = false;
    p->whenPhotosLoaded([&] { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded && p->itemForURL(*blue) > 0 && p->itemForURL(*yellow) > 0; }));
    // Yellow first, then blue: the tap order is the order they land in.
    ASSERT_TRUE(p->tapItem(p->itemForURL(*yellow)));
    ASSERT_TRUE(p->tapItem(p->itemForURL(*blue)));
    ASSERT_TRUE(host->tap(p->btnDone()));
    ASSERT_TRUE(waitFor([&] { return pictures().size() == 3 && !editor->presentedViewController(); }));
    auto list = pictures();
    EXPECT_EQ(list[0], a);
    for (size_t i = 1; i < 3; ++i) {
        ASSERT_TRUE(list[i]->contount);
        EXPECT_TRUE(NSData::dataWithContentsOfFile(*list[i]->contount)) << "a Cached photo file the picker wrote";
    }
    EXPECT_EQ(editor->ImageMedias()->back()->Type, 9) << "the Add cell stays last";
    host->advance(0.2);
    EXPECT_TRUE(near(pixel(cellAt(1)->coruntImageView->image(), 5, 5), 230, 220, 0, 12)) << "yellow first";
    EXPECT_TRUE(near(pixel(cellAt(2)->coruntImageView->image(), 5, 5), 0, 0, 220, 12));
    std::weak_ptr<PicaAssetsPickerController> gone = p;
    p.reset();
    host->advance(1);
    EXPECT_FALSE(gone.lock()) << "the dismissed picker is released";
}
