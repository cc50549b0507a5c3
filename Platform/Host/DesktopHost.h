#pragma once
// The desktop host: an SDL2 window the size of the configured screen that shows the visible windows
// as rendered, turning the mouse into a finger (Alt held at the press adds a second finger mirrored
// about the screen's centre, for pinches and turns) and the keyboard into text for the first
// responder. It runs on the real clock. The phone's turning comes from the machine's gyroscope
// sensor when SDL finds one; otherwise Page Up and Page Down turn it left and right while held.
#include <Host/HeadlessHost.h>

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_Sensor;

struct DesktopOptions {
    HostOptions host { { 375, 667 }, 2, true };
    // Window pixels per point; 1 shows the screen at its point size.
    double windowScale = 1;
    std::string title = "Folio";
};

class DesktopHost {
public:
    // Whether a display is there to open a window on (an X11 or Wayland session that SDL can use).
    static bool displayAvailable();

    explicit DesktopHost(DesktopOptions options = {});
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Opens the window; false (with the reason in lastError) when SDL cannot.
    bool open();
    const std::string& lastError() const { return m_error; }

    // One frame: handles the window's events, runs the app's loop for `seconds`, draws and shows
    // the screen. False once the window was closed.
    bool pumpFrame(double seconds = 1.0 / 60.0);
    // Frames until the window closes or the run loop is stopped.
    void run();
    void stop() { m_quit = true; }

    // The window's pixels as last shown (window size), nullptr before the first frame.
    CGImageRef windowPixels() const { return m_lastWindowPixels; }
    // How many frames drew the screen anew. A frame in which nothing on screen changed (no layer's
    // content, no window, no status bar text; nothing animating, waiting to be drawn or laid out)
    // shows the last picture again without drawing it.
    uint64_t framesDrawn() const { return m_framesDrawn; }
    HeadlessHost& host() { return *m_host; }
    // True when the phone's turning comes from the machine's gyroscope rather than the keys.
    bool hasGyroscopeSensor() const { return m_gyro != nullptr; }
    // Radians per second about y while Page Up (left, positive) or Page Down (right) is held.
    static constexpr double kKeyTurnRate = 1.5;

private:
    void handleEvents();
    void present();
    // The motion source follows the gyroscope sensor, or the turning keys.
    void readMotion();
    CGPoint toScreen(int x, int y) const;

    DesktopOptions m_options;
    std::unique_ptr<HeadlessHost> m_host;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::string m_error;
    bool m_quit = false;
    std::vector<int> m_mouseFingers;
    _SDL_Sensor* m_gyro = nullptr;
    bool m_turnLeft = false, m_turnRight = false;
    CGImageRef m_lastWindowPixels;
    // What the last drawn picture showed; empty when the next frame must draw.
    std::vector<uint64_t> m_shownKey;
    bool m_exposed = true;
    uint64_t m_framesDrawn = 0;
    std::vector<uint64_t> sceneKey() const;
};
