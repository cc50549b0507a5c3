// An editor frame while the page carousel moves: the real editor (RZFolioEditController) on a
// 375 x 667-point screen at scale 2 with a work of 20 pages (the argument), every page canvas
// loaded (21 visible items), the strip moved a little each frame (one scroll update: transforms, depth, notices) and
// the whole window rendered. Aim: 60 frames per second or more on one core.
//
// The reference, measured in the same run with a frame of each in turn, is the UI kit's 200-view
// screen of uikit_render_bench (BM_RenderScreen200Views: 40 rounded cards with pictures and labels,
// the same screen size and scale, the same renderer): "vs_200_views" is what an editor frame costs
// against that frame, so machine speed cancels out.
#include <CoreGraphics/CGImage.h>
#include <Edit/Controller/RZFolioEditController.h>
#include <Edit/Model/RZPublishModel.h>
#include <Foundation/Clock.h>
#include <Foundation/RunLoop.h>
#include <Foundation/Sandbox.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Tools/RZSqliteTool.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CARenderer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// The UI kit's 200-view screen (the same views as uikit_render_bench's BM_RenderScreen200Views).
std::shared_ptr<UIWindow> twoHundredViews()
{
    auto image = CGImage::create(120, 120, true);
    uint8_t* d = image->mutableData();
    for (size_t y = 0; y < 120; ++y)
        for (size_t x = 0; x < 120; ++x) {
            uint8_t* p = d + y * image->bytesPerRow() + x * 4;
            p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 2), p[2] = uint8_t(255 - x), p[3] = 255;
        }
    auto picture = UIImage::imageWithCGImage(image, 2);
    auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
    window->setBackgroundColor(UIColor::colorWithWhite(0.95, 1));
    auto font = UIFont::systemFontOfSize(13);
    for (int i = 0; i < 40; ++i) {
        double x = 8 + (i % 2) * 183, y = 8 + (i / 2) * 33;
        auto card = UIView::create(CGRectMake(x, y, 176, 30));
        card->setBackgroundColor(UIColor::whiteColor());
        card->layer()->setCornerRadius(6);
        card->setClipsToBounds(true);
        card->layer()->setBorderWidth(0.5);
        card->layer()->setBorderColor(UIColor::lightGrayColor()->CGColor());
        auto thumb = UIImageView::create(CGRectMake(2, 2, 26, 26));
        thumb->setImage(picture);
        thumb->layer()->setCornerRadius(13);
        thumb->setClipsToBounds(true);
        auto title = UILabel::create(CGRectMake(32, 1, 110, 16));
        title->setFont(font);
        title->setText("作品 " + std::to_string(i) + " · Folio");
        auto subtitle = UILabel::create(CGRectMake(32, 16, 110, 13));
        subtitle->setFont(UIFont::systemFontOfSize(10));
        subtitle->setTextColor(UIColor::grayColor());
        subtitle->setText("3分钟前 · 1.2万");
        auto badge = UIView::create(CGRectMake(150, 8, 14, 14));
        badge->setBackgroundColor(UIColor::redColor());
        badge->layer()->setCornerRadius(7);
        card->addSubview(thumb);
        card->addSubview(title);
        card->addSubview(subtitle);
        card->addSubview(badge);
        window->addSubview(card);
    }
    return window;
}

// A work of `pages` pages: a full-page picture and a text on each, stored only here.
std::shared_ptr<RZPublishModel> workOf(int pages)
{
    auto work = std::make_shared<RZPublishModel>();
    work->ID = 1;
    for (int i = 0; i < pages; ++i) {
        auto page = std::make_shared<RZPublishPageModel>();
        page->ID = 100 + i;
        page->LayoutID = 257;
        auto picture = std::make_shared<RZPublishMedias>();
        picture->ID = 1000 + 2 * i;
        picture->Category = 2;
        picture->W = 320, picture->H = 504;
        auto text = std::make_shared<RZPublishMedias>();
        text->ID = 1001 + 2 * i;
        text->Category = 7;
        text->Text = "第" + std::to_string(i + 1) + "页";
        text->Color = "#ffffff";
        text->Size = 24;
        text->X = 40, text->Y = 400, text->W = 240, text->H = 40;
        page->Medias = { picture, text };
        work->Pages.push_back(page);
    }
    return work;
}

struct Editor {
    std::filesystem::path home;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<RZFolioEditController> editor;

    explicit Editor(int pages)
    {
        std::random_device rd;
        home = std::filesystem::temp_directory_path() / ("folio-editor-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(home);
        Sandbox::setHomeDirectory(home.string());
        RZSqliteTool::setDatabaseDirectory((home / "db").string());
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        auto root = UIViewController::create();
        auto nav = RZNavigationController::initWithRootViewController(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        editor = RZFolioEditController::create();
        editor->publishModel = workOf(pages);
        nav->pushViewController(editor, false);
        // The carousel is built on the first appearance and fades in over 0.5 s.
        RunLoop::main().advance(2);
    }
    ~Editor()
    {
        window->setHidden(true);
        editor.reset();
        window.reset();
        RZSqliteTool::closeDatabases();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
};

struct Surface {
    std::shared_ptr<CGImage> image = CGImage::create(750, 1334, true);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image->mutableData(), CAIRO_FORMAT_RGB24, 750, 1334, int(image->bytesPerRow()));
    ~Surface() { cairo_surface_destroy(surface); }
    void render(UIWindow& window)
    {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        CARenderer::renderLayer(*window.layer(), cr, 2);
        cairo_destroy(cr);
    }
};

// One frame of a moving strip: the position steps back and forth over the first pages (a tenth of
// an item a frame), one scroll update, the window rendered.
struct Mover {
    RZCarousel& carousel;
    double step, offset = 0, direction = 1;
    explicit Mover(RZCarousel& c) : carousel(c), step(c.itemWidth * 0.1) {}
    void next()
    {
        offset += direction * step;
        if (offset > carousel.itemWidth * 3 || offset < 0)
            direction = -direction;
        carousel.scrollOffset = offset;
        carousel.didScroll();
    }
};

void BM_EditorFrameWhileTheCarouselMoves_vs_200_views(benchmark::State& state)
{
    setCurrentClock(std::make_shared<ManualClock>());
    UIScreen::configure(CGSizeMake(375, 667), 2);
    Editor editor(int(state.range(0)));
    auto reference = twoHundredViews();
    reference->setHidden(false);
    Surface surface;
    RZCarousel& carousel = *editor.editor->flowView;
    Mover mover(carousel);
    const size_t loaded = carousel.visibleItemViews().size();
    // First frames: the labels lay out their text once.
    mover.next();
    surface.render(*editor.window);
    surface.render(*reference);
    Clock::duration editorTime {}, referenceTime {};
    for (auto _ : state) {
        auto t0 = Clock::now();
        mover.next();
        surface.render(*editor.window);
        auto t1 = Clock::now();
        surface.render(*reference);
        auto t2 = Clock::now();
        editorTime += t1 - t0;
        referenceTime += t2 - t1;
    }
    const double frames = double(state.iterations());
    state.counters["fps"] = frames / std::chrono::duration<double>(editorTime).count();
    state.counters["ref_fps"] = frames / std::chrono::duration<double>(referenceTime).count();
    state.counters["vs_200_views"] = std::chrono::duration<double>(editorTime).count() / std::chrono::duration<double>(referenceTime).count();
    state.counters["items_loaded"] = double(loaded);
    reference->setHidden(true);
}

} // namespace

// 20 pages is the measure; 3 pages shows how a frame's cost follows the number of loaded items.
BENCHMARK(BM_EditorFrameWhileTheCarouselMoves_vs_200_views)->Arg(20)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
