#include <AVFoundation/AVPlayer.h>

#include <Foundation/RunLoop.h>
#include <Network/HTTPClient.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::weak_ptr<AVPlayer>>& registry()
{
    static std::vector<std::weak_ptr<AVPlayer>> players;
    return players;
}

// "mp3" for an ID3 tag or an MPEG audio frame header, "m4a" for an MP4 container, else "".
std::string audioKind(const std::string& b)
{
    if (b.size() >= 10 && b.compare(0, 3, "ID3") == 0)
        return "mp3";
    if (b.size() >= 4 && (unsigned char)b[0] == 0xFF && ((unsigned char)b[1] & 0xE0) == 0xE0 && ((unsigned char)b[1] & 0x06) != 0)
        return "mp3";
    if (b.size() >= 12 && b.compare(4, 4, "ftyp") == 0)
        return "m4a";
    return "";
}

} // namespace

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithURL(const std::shared_ptr<NSURL>& URL)
{
    auto item = makeObject<AVPlayerItem>(URL);
    item->start();
    return item;
}

AVPlayerItem::~AVPlayerItem()
{
    if (m_task)
        m_task->cancel();
}

void AVPlayerItem::start()
{
    if (!m_URL) {
        m_status = AVPlayerItemStatusFailed;
        return;
    }
    const std::string& scheme = m_URL->scheme();
    if (scheme == "http" || scheme == "https") {
        HTTPRequest request;
        request.url = m_URL->absoluteString();
        std::weak_ptr<AVPlayerItem> weak = self<AVPlayerItem>();
        m_task = HTTPClient::send(request, [weak](const HTTPResult& r) {
            auto me = weak.lock();
            if (!me)
                return;
            me->m_task.reset();
            if (r.error || !r.response || r.response->statusCode / 100 != 2)
                me->settle(std::string());
            else
                me->settle(r.response->body);
        });
        return;
    }
    // File addresses (the bundle's are file addresses too) are read at once, answered in a later turn.
    std::ifstream in(m_URL->path(), std::ios::binary);
    std::string bytes;
    if (in) {
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    std::weak_ptr<AVPlayerItem> weak = self<AVPlayerItem>();
    RunLoop::main().post([weak, bytes] {
        if (auto me = weak.lock())
            me->settle(bytes);
    });
}

void AVPlayerItem::settle(const std::string& bytes)
{
    m_kind = audioKind(bytes);
    if (m_kind.empty()) {
        m_status = AVPlayerItemStatusFailed;
        m_bytes.clear();
    } else {
        m_status = AVPlayerItemStatusReadyToPlay;
        m_bytes = bytes;
    }
}

std::shared_ptr<AVPlayer> AVPlayer::create()
{
    auto p = makeObject<AVPlayer>();
    auto& all = registry();
    all.erase(std::remove_if(all.begin(), all.end(), [](const std::weak_ptr<AVPlayer>& w) { return w.expired(); }), all.end());
    all.push_back(p);
    return p;
}

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item)
{
    auto p = create();
    p->m_item = item;
    return p;
}

AVPlayer::~AVPlayer() = default;

void AVPlayer::replaceCurrentItemWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item)
{
    m_item = item;
    m_atBeginning = true;
    if (m_rate > 0 && m_item)
        ++m_starts, m_atBeginning = false;
}

void AVPlayer::play()
{
    m_rate = 1;
    if (m_item && m_atBeginning) {
        ++m_starts;
        m_atBeginning = false;
    }
}

void AVPlayer::pause() { m_rate = 0; }

bool AVPlayer::isAudible() const { return m_rate > 0 && m_item && m_item->status() == AVPlayerItemStatusReadyToPlay; }

std::vector<std::shared_ptr<AVPlayer>> AVPlayer::allPlayers()
{
    std::vector<std::shared_ptr<AVPlayer>> out;
    for (const auto& w : registry())
        if (auto p = w.lock())
            out.push_back(p);
    return out;
}
