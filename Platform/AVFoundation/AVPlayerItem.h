#pragma once
// One piece of audio to play: made from an http(s) or file URL (bundle resources are file URLs). Its
// bytes are fetched by the HTTP client or read from the file on the main queue, then probed; the item
// is ready when a decoder opened on them, failed otherwise (bad address, transfer error, not audio).
#include <Foundation/NSObject.h>
#include <Foundation/NSURL.h>
#include <Foundation/Observable.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class AVAudioDecoder;
class HTTPTask;

enum AVPlayerItemStatus { AVPlayerItemStatusUnknown, AVPlayerItemStatusReadyToPlay, AVPlayerItemStatusFailed };

class AVPlayerItem : public NSObject {
public:
    // A nil URL gives an item that fails at once.
    static std::shared_ptr<AVPlayerItem> playerItemWithURL(const std::shared_ptr<NSURL>& URL);
    ~AVPlayerItem() override;

    std::shared_ptr<NSURL> URL() const { return m_url; }
    AVPlayerItemStatus status() const { return m_status.get(); }
    // Told of every status change (key-value observation of "status").
    Observable<AVPlayerItemStatus>& statusObservable() { return m_status; }
    // Seconds the file announces (0 until ready, or when it does not say).
    double duration() const;
    // Frames (stereo, 44.1 kHz) handed to a player so far.
    size_t framesRead() const { return m_framesRead; }
    bool isAtEnd() const;

    // The player's pull: up to `frames` decoded frames into `out`; 0 when not ready or at the end.
    size_t readFrames(int16_t* out, size_t frames);

protected:
    explicit AVPlayerItem(std::shared_ptr<NSURL> url);

private:
    void load();
    void takeBytes(std::string bytes);
    void fail();

    std::shared_ptr<NSURL> m_url;
    Observable<AVPlayerItemStatus> m_status { AVPlayerItemStatusUnknown };
    std::unique_ptr<AVAudioDecoder> m_decoder;
    std::shared_ptr<HTTPTask> m_task;
    size_t m_framesRead = 0;
};
