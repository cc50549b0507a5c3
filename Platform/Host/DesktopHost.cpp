/*
 * Shows the screen of a HeadlessHost in an SDL window and feeds SDL's input back into it as
 * touches, text and rotation. Each pumpFrame takes the queued events, sets the rotation rate,
 * advances the app's loop and then presents, so input is acted on in the frame that receives it.
 * Presenting compares a key of the visible scene with the key of the last drawn picture and skips
 * the drawing when they agree. Video start-up is shared by the whole process, while window,
 * renderer, texture and sensor belong to one host.
 */
#include <Host/DesktopHost.h>

#include <AVFoundation/AVAudioOutput.h>
#include <CoreMotion/CMMotionSource.h>
#include <Foundation/RunLoop.h>
#include <Host/StatusBar.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIWindow.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <bit>
#include <cstring>
#include <functional>

namespace {

// SDL is set up once for the process and shared by every desktop host.
bool g_videoUp = false;

// Only success is remembered: after a failure the flag stays false and the next call tries again.
bool initVideo(std::string& error)
{
    bool& done = g_videoUp;
    if (done)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    done = true;
    return true;
}

// The players' samples go to the machine's audio device, opened when the first samples come (a
// window that plays nothing never touches the audio system): queued as they are decoded, dropped
// when a player stops. The record of what played stays available as on the headless host.
class SDLAudioOutput : public AVAudioOutput {
public:
    ~SDLAudioOutput() override
    {
        if (m_device)
            SDL_CloseAudioDevice(m_device);
    }
    // The headless sink is written first and regardless of the device, so the record is complete
    // even where no audio device opens.
    void write(const AVPlayer& player, const AVPlayerItem& item, const int16_t* samples, size_t frames) override
    {
        AVHeadlessAudioSink::shared()->write(player, item, samples, frames);
        // A frame is two 16-bit samples, 4 bytes, so 1024 frames queue 4096 bytes.
        if (open())
            SDL_QueueAudio(m_device, samples, Uint32(frames * 2 * sizeof(int16_t)));
    }
    void stop(const AVPlayer&) override
    {
        if (m_device)
            SDL_ClearQueuedAudio(m_device);
    }

private:
    // Tries the device once. After a failure m_failed makes later writes return here at once
    // instead of asking SDL again for every batch of samples.
    bool open()
    {
        if (m_device || m_failed)
            return m_device != 0;
        SDL_AudioSpec want {};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 2048;
        // Passing no callback in the spec selects SDL's queueing mode, which SDL_QueueAudio needs.
        // Allowing no changes makes SDL convert to the device's own format, so the byte count in
        // write stays right.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
            m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        m_failed = m_device == 0;
        // SDL opens devices paused; without this the queue would grow and nothing would sound.
        if (m_device)
            SDL_PauseAudioDevice(m_device, 0);
        return m_device != 0;
    }
    SDL_AudioDeviceID m_device = 0;
    bool m_failed = false;
};

} // namespace

bool DesktopHost::displayAvailable()
{
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset. One filled variable is enough to go on,
    // but SDL must still manage to start its video.
    if ((!x || !*x) && (!w || !*w))
        return false;
    std::string error;
    return initVideo(error);
}

DesktopHost::DesktopHost(DesktopOptions options)
    : m_options(options)
    , m_host(std::make_unique<HeadlessHost>(options.host))
{
}

// Releases in reverse order of creation: destroying a renderer also frees its textures, so the
// texture has to go before it. SDL's video stays up, as other hosts in the process may be using
// it.
DesktopHost::~DesktopHost()
{
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    if (m_gyro)
        SDL_SensorClose(m_gyro);
    // m_window is not cleared above, so it still tells whether this host ever made a window. A
    // host that never did leaves the installed audio output alone.
    if (m_window)
        AVAudioOutput::install(nullptr);
}

bool DesktopHost::open()
{
    if (m_window)
        return true;
    if (!initVideo(m_error))
        return false;
    CGSize size = m_options.host.screenSize;
    // Rounds to the nearest pixel, halves upwards: 375 x 667 points at a window scale of 1.5 give
    // 562.5 x 1000.5, hence a window of 563 x 1001.
    int w = int(std::lround(size.width * m_options.windowScale)), h = int(std::lround(size.height * m_options.windowScale));
    m_window = SDL_CreateWindow(m_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
    if (!m_window) {
        m_error = SDL_GetError();
        return false;
    }
    // SDL reads this hint when a texture is created, so it must come before SDL_CreateTexture. It
    // selects linear filtering for the scaling from texture to window.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        m_error = SDL_GetError();
        return false;
    }
    // The texture has the size of the rendered picture, not of the window: 375 x 667 points at
    // scale 2 are 750 x 1334 pixels. The rounding must match renderScreen, because present updates
    // the whole texture from that picture's rows.
    int pw = int(std::ceil(size.width * m_options.host.scale)), ph = int(std::ceil(size.height * m_options.host.scale));
    // This pixel format has the same layout as the cairo ARGB32 picture, so rows are copied
    // without conversion.
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
    if (!m_texture) {
        m_error = SDL_GetError();
        return false;
    }
    SDL_StartTextInput();
    // A missing sensor system or gyroscope is no error: m_gyro stays null and readMotion uses the
    // keys. The loop stops at the first gyroscope that opens.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        for (int i = 0; i < SDL_NumSensors() && !m_gyro; ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_GYRO)
                m_gyro = SDL_SensorOpen(i);
    }
    AVAudioOutput::install(std::make_shared<SDLAudioOutput>());
    return true;
}

// Undoes the window scale only: at a window scale of 2, pixel (300, 500) is point (150, 250). The
// picture's own scale plays no part.
CGPoint DesktopHost::toScreen(int x, int y) const
{
    return { double(x) / m_options.windowScale, double(y) / m_options.windowScale };
}

void DesktopHost::handleEvents()
{
    SDL_Event e;
    CGSize screen = m_options.host.screenSize;
    CGPoint centre { screen.width / 2, screen.height / 2 };
    // Point reflection about the centre: on a 375 x 667 screen, (100, 200) maps to (275, 467).
    auto mirror = [&](CGPoint p) { return CGPoint { 2 * centre.x - p.x, 2 * centre.y - p.y }; };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            m_quit = true;
            break;
        case SDL_WINDOWEVENT:
            // Shown again, resized or uncovered: the next frame draws.
            m_exposed = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A press while fingers are already down is ignored, so m_mouseFingers holds one
            // gesture at a time.
            if (e.button.button == SDL_BUTTON_LEFT && m_mouseFingers.empty()) {
                CGPoint p = toScreen(e.button.x, e.button.y);
                // Alt counts only at the press. Afterwards the number of fingers held decides, so
                // letting go of Alt during a drag keeps both fingers moving.
                if (SDL_GetModState() & KMOD_ALT)
                    m_mouseFingers = m_host->touchesDown({ p, mirror(p) });
                else
                    m_mouseFingers = m_host->touchesDown({ p });
            }
            break;
        case SDL_MOUSEMOTION:
            if (!m_mouseFingers.empty()) {
                CGPoint p = toScreen(e.motion.x, e.motion.y);
                if (m_mouseFingers.size() == 2)
                    m_host->touchesMove(m_mouseFingers, { p, mirror(p) });
                else
                    m_host->touchesMove(m_mouseFingers, { p });
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && !m_mouseFingers.empty()) {
                m_host->touchesUp(m_mouseFingers);
                m_mouseFingers.clear();
            }
            break;
        // Typed characters arrive here already composed by the keyboard layout. The key-down case
        // handles only keys that produce no text event, so nothing is entered twice.
        case SDL_TEXTINPUT:
            m_host->typeText(e.text.text);
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_PAGEUP)
                m_turnLeft = false;
            else if (e.key.keysym.sym == SDLK_PAGEDOWN)
                m_turnRight = false;
            break;
        // SDL repeats this event while a key is held. That deletes or breaks lines repeatedly, and
        // merely sets the turning flags to true again.
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_PAGEUP)
                m_turnLeft = true;
            else if (e.key.keysym.sym == SDLK_PAGEDOWN)
                m_turnRight = true;
            else if (e.key.keysym.sym == SDLK_BACKSPACE)
                m_host->deleteBackward();
            else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                m_host->typeText("\n");
            break;
        default:
            break;
        }
    }
}

void DesktopHost::readMotion()
{
    if (m_gyro) {
        float data[3] = { 0, 0, 0 };
        SDL_SensorUpdate();
        // A failed read sets no new rate.
        if (SDL_SensorGetData(m_gyro, data, 3) == 0)
            CMMotionSource::setRotationRate({ data[0], data[1], data[2] });
        return;
    }
    // Held keys turn the phone at a steady 1.5 radians per second about its y axis.
    double rate = 0;
    if (m_turnLeft)
        rate += kKeyTurnRate;
    // With both keys held the two rates cancel to 0. With neither held, 0 is still written below,
    // which is what stops the turn after a release.
    if (m_turnRight)
        rate -= kKeyTurnRate;
    CMMotionSource::setRotationRate({ 0, rate, 0 });
}

// Gives six values for each visible window, then six for the status bar. An empty result means
// some window's layer is not settled; since the status bar adds its values otherwise, a settled
// scene never yields an empty key.
std::vector<uint64_t> DesktopHost::sceneKey() const
{
    std::vector<uint64_t> key;
    for (auto& window : UIWindow::visibleWindows()) {
        const CALayer& root = *window->layer();
        if (!root.isSettled())
            return {};
        const CGRect f = window->frame();
        // Coordinates are compared by their bits, so a move from 10.2 to 10.7 changes the key,
        // where a conversion to integers would give 10 both times.
        key.insert(key.end(), { uint64_t(reinterpret_cast<uintptr_t>(&root)), root.contentGeneration(), std::bit_cast<uint64_t>(f.origin.x), std::bit_cast<uint64_t>(f.origin.y),
            std::bit_cast<uint64_t>(f.size.width), std::bit_cast<uint64_t>(f.size.height) });
    }
    const StatusBarContent bar = StatusBar::current();
    key.insert(key.end(), { uint64_t(bar.hidden), uint64_t(bar.style), std::bit_cast<uint64_t>(bar.batteryLevel), std::hash<std::string>()(bar.carrier),
        std::hash<std::string>()(bar.networkType), std::hash<std::string>()(bar.time) });
    return key;
}

void DesktopHost::present()
{
    // An idle screen is not drawn again: the window keeps showing what it shows.
    m_host->drain();
    // Skipping needs all three: no window event since the last drawing, a settled scene at that
    // drawing, and an equal key now. While something animates the key is empty, so each frame
    // draws.
    if (!m_exposed && !m_shownKey.empty() && sceneKey() == m_shownKey)
        return;
    m_exposed = false;
    ++m_framesDrawn;
    auto image = m_host->renderScreen();
    // Read after drawing, which lays out what waited: the state the picture shows.
    m_shownKey = sceneKey();
    if (!image)
        return;
    SDL_UpdateTexture(m_texture, nullptr, image->data(), int(image->bytesPerRow()));
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    // The pixels are read back before SDL_RenderPresent, after which the back buffer's content is
    // undefined. If the image or the read fails, the previous window picture is kept.
    if (auto pixels = CGImage::create(size_t(w), size_t(h), true)) {
        if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->mutableData(), int(pixels->bytesPerRow())) == 0)
            m_lastWindowPixels = pixels;
    }
    SDL_RenderPresent(m_renderer);
}

bool DesktopHost::pumpFrame(double seconds)
{
    if (!m_window && !open())
        return false;
    handleEvents();
    if (m_quit)
        return false;
    readMotion();
    m_host->advance(seconds);
    present();
    // Checked again because app code run by the advance may have called stop().
    return !m_quit;
}

void DesktopHost::run()
{
    while (pumpFrame())
        ;
}
