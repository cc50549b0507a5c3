/*
 * Paces playback by the clock, not by counting timer ticks. Changes of item, rate or item status
 * lead to updatePulling or stopPulling, which keep a repeating timer alive just while there is
 * something to play; each tick runs pull, which reads the frames now due and passes them on. A set
 * m_timer therefore means that the anchor values are valid.
 */
#include <AVFoundation/AVPlayer.h>

#include <AVFoundation/AVAudioDecoder.h>
#include <AVFoundation/AVAudioOutput.h>
#include <Foundation/Clock.h>
#include <Foundation/NSTimer.h>
#include <Foundation/RunLoop.h>

#include <cmath>

std::shared_ptr<AVPlayer> AVPlayer::player() { return makeObject<AVPlayer>(); }

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item)
{
    auto p = player();
    p->replaceCurrentItemWithPlayerItem(item);
    return p;
}

AVPlayer::~AVPlayer()
{
    if (m_timer)
        m_timer->invalidate();
    if (m_item)
        m_item->statusObservable().removeObservation(m_statusObservation);
    AVAudioOutput::current()->stop(*this);
}

void AVPlayer::replaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item)
{
    if (item == m_item)
        return;
    // Comes before the swap, so the output drops what the old item queued.
    stopPulling();
    if (m_item)
        m_item->statusObservable().removeObservation(m_statusObservation);
    m_item = item;
    if (m_item) {
        std::weak_ptr<AVPlayer> weak = self<AVPlayer>();
        m_statusObservation = m_item->statusObservable().observe([weak](const AVPlayerItemStatus&, const AVPlayerItemStatus&) {
            if (auto me = weak.lock())
                me->updatePulling();
        });
    }
    // The new item may be ready already, in which case no status change would start it.
    updatePulling();
}

// With an item that is not ready this just stores the rate; the status observer starts the pulling
// later.
void AVPlayer::play()
{
    m_rate = 1;
    updatePulling();
}

void AVPlayer::pause()
{
    m_rate = 0;
    stopPulling();
}

void AVPlayer::stopPulling()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
        AVAudioOutput::current()->stop(*this);
    }
}

void AVPlayer::updatePulling()
{
    const bool should = m_rate > 0 && m_item && m_item->status() == AVPlayerItemStatusReadyToPlay && !m_item->isAtEnd();
    if (!should) {
        stopPulling();
        return;
    }
    // Already running: setting the anchor again would lose the time since the last pull.
    if (m_timer)
        return;
    // Frames already read from the item count as played: playback resumes where it stopped.
    m_anchor = currentClock().now();
    m_anchorFrames = m_item->framesRead();
    std::weak_ptr<AVPlayer> weak = self<AVPlayer>();
    m_timer = NSTimer::timerWithTimeInterval(kPullInterval, true, [weak](NSTimer&) {
        if (auto me = weak.lock())
            me->pull();
    });
    m_timer->addToRunLoop(NSRunLoopCommonModes);
}

void AVPlayer::pull()
{
    if (!m_item)
        return;
    const double elapsed = currentClock().now() - m_anchor;
    // Measured from the anchor, so rounding does not add up and a late tick catches up. Anchored
    // at frame 44100, 0.5 s later 66150 are due; with 65268 read, 882 are wanted.
    const size_t due = m_anchorFrames + static_cast<size_t>(std::llround(std::max(0.0, elapsed) * AVAudioDecoder::kSampleRate));
    if (due <= m_item->framesRead())
        return;
    size_t want = due - m_item->framesRead();
    m_buffer.resize(want * AVAudioDecoder::kChannels);
    const size_t got = m_item->readFrames(m_buffer.data(), want);
    if (got > 0) {
        m_framesPlayed += got;
        // The output may replace this player's item (a listener reacting to the sound): keep it.
        auto item = m_item;
        AVAudioOutput::current()->write(*this, *item, m_buffer.data(), got);
    }
    // Checked again because the write may have emptied the player.
    if (m_item && m_item->isAtEnd())
        stopPulling();
}
