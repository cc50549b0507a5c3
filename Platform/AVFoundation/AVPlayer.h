#pragma once
// A player of one item at a time. An item is made for an http(s), file or bundle address; it
// fetches its bytes (web addresses through the HTTP client) and becomes ready when they hold an MP3
// (an ID3 tag or an MPEG audio frame) or an MP4/M4A container, failed otherwise (no answer, an
// error status, other bytes). A player made empty plays nothing; play on a failed item stays silent.
//
// Every player made is listed (`allPlayers`), so tests and hosts can see what plays now.
#include <Foundation/NSObject.h>
#include <Foundation/NSURL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HTTPTask;

enum AVPlayerItemStatus { AVPlayerItemStatusUnknown, AVPlayerItemStatusReadyToPlay, AVPlayerItemStatusFailed };

class AVPlayerItem : public NSObject {
public:
    static std::shared_ptr<AVPlayerItem> playerItemWithURL(const std::shared_ptr<NSURL>& URL);
    ~AVPlayerItem() override;

    std::shared_ptr<NSURL> URL() const { return m_URL; }
    AVPlayerItemStatus status() const { return m_status; }
    // The bytes fetched (empty until ready).
    size_t byteCount() const { return m_bytes.size(); }
    // What kind of audio the bytes hold: "mp3", "m4a" or "" (unknown or not yet fetched).
    const std::string& kind() const { return m_kind; }

    // Reads `bytes` as the item's data and settles the status (also used by the fetch).
    void settle(const std::string& bytes);

protected:
    explicit AVPlayerItem(std::shared_ptr<NSURL> URL) : m_URL(std::move(URL)) {}
    void start();

private:
    std::shared_ptr<NSURL> m_URL;
    AVPlayerItemStatus m_status = AVPlayerItemStatusUnknown;
    std::string m_bytes;
    std::string m_kind;
    std::shared_ptr<HTTPTask> m_task;
};

class AVPlayer : public NSObject {
public:
    // An empty player.
    static std::shared_ptr<AVPlayer> create();
    static std::shared_ptr<AVPlayer> playerWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    ~AVPlayer() override;

    std::shared_ptr<AVPlayerItem> currentItem() const { return m_item; }
    // Replacing the item starts it from its beginning (the rate stays).
    void replaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item);
    void play();
    void pause();
    // 1 while playing, 0 while paused.
    float rate() const { return m_rate; }
    // Whether sound comes out now: playing a ready item.
    bool isAudible() const;
    // How many times an item was started from its beginning (each replace while playing, each play
    // after a replace).
    int startsFromBeginning() const { return m_starts; }

    // The players alive now, oldest first.
    static std::vector<std::shared_ptr<AVPlayer>> allPlayers();

protected:
    AVPlayer() = default;

private:
    std::shared_ptr<AVPlayerItem> m_item;
    float m_rate = 0;
    bool m_atBeginning = true;
    int m_starts = 0;
};
