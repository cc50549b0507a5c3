#pragma once
// Plays one item at a time. Made empty; replaceCurrentItemWithPlayerItem swaps the item (the old one
// stops where it was), play and pause set the rate. While the rate is 1 and the item is ready, a
// timer on the main run loop (every mode) pulls the decoded frames that the clock says are due and
// hands them to the audio output, so a manual clock in tests moves playback exactly as it moves.
#include <AVFoundation/AVPlayerItem.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <vector>

class NSTimer;

class AVPlayer : public NSObject {
public:
    static std::shared_ptr<AVPlayer> player();
    static std::shared_ptr<AVPlayer> playerWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    ~AVPlayer() override;

    std::shared_ptr<AVPlayerItem> currentItem() const { return m_item; }
    // Nil empties the player.
    void replaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    void play();
    void pause();
    float rate() const { return m_rate; }
    // Frames this player has sent to the output, over all its items.
    size_t framesPlayed() const { return m_framesPlayed; }

    // How often the player pulls (seconds).
    static constexpr double kPullInterval = 1.0 / 50;

protected:
    AVPlayer() = default;

private:
    void updatePulling();
    void pull();
    void stopPulling();

    std::shared_ptr<AVPlayerItem> m_item;
    uint64_t m_statusObservation = 0;
    float m_rate = 0;
    std::shared_ptr<NSTimer> m_timer;
    double m_anchor = 0;       // clock time at which the item's frame 0 would have played
    size_t m_anchorFrames = 0; // the item's frames read when the anchor was set
    size_t m_framesPlayed = 0;
    std::vector<int16_t> m_buffer;
};
