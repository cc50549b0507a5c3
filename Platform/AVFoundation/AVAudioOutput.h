#pragma once
// Where players send the samples they decode: the host installs its device (the desktop window's
// SDL2 audio); without one the headless sink takes them, recording per item the frames it received
// and their peak level, so that tests check the sound that was decoded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AVPlayer;
class AVPlayerItem;

class AVAudioOutput {
public:
    virtual ~AVAudioOutput() = default;
    // Interleaved 16-bit stereo at 44.1 kHz, in time order for each player.
    virtual void write(const AVPlayer& player, const AVPlayerItem& item, const int16_t* samples, size_t frames) = 0;
    // The player paused, changed item or went away: whatever it queued may be dropped.
    virtual void stop(const AVPlayer&) {}

    // The output players use now: the one installed, else the headless sink.
    static std::shared_ptr<AVAudioOutput> current();
    static void install(std::shared_ptr<AVAudioOutput> output);
};

class AVHeadlessAudioSink : public AVAudioOutput {
public:
    struct Record {
        std::string URL;  // the item's address
        size_t frames = 0;
        int peak = 0;     // largest absolute sample value
    };
    static std::shared_ptr<AVHeadlessAudioSink> shared();

    void write(const AVPlayer& player, const AVPlayerItem& item, const int16_t* samples, size_t frames) override;

    // One record per item, in the order they first played (an item played again adds to its record).
    const std::vector<Record>& records() const { return m_records; }
    // Nullptr when that address never played.
    const Record* recordFor(const std::string& URL) const;
    size_t totalFrames() const;
    // The address of the item that sent the last samples ("" before any).
    std::string lastURL() const { return m_lastURL; }
    void reset();

private:
    std::vector<Record> m_records;
    std::vector<const AVPlayerItem*> m_items;
    std::string m_lastURL;
};
