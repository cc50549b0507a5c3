// The audio player: MP3 and AAC/M4A tones fetched from the stand-in decode and reach the headless
// sink at the clock's pace; bad files, bad addresses and failed transfers leave the item failed and
// the player silent; pause, play and replace move the sound as a listener expects.
#include <AVFoundation/AVAudioDecoder.h>
#include <AVFoundation/AVAudioOutput.h>
#include <AVFoundation/AVPlayer.h>
#include <AVFoundation/AVPlayerItem.h>
#include <Network/HTTPClient.h>
#include <OrchidLocal.h>

#include "support/FolioTest.h"

#include <fstream>

namespace {

// Joins a local server that serves the music to a sink that counts the frames it is given instead
// of sounding them. The tests move the clock with advance() and then read the sink's record for a
// URL.
class AVPlayerTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        ASSERT_GT(server.start(), 0);
        sink = AVHeadlessAudioSink::shared();
        // The sink is shared by the whole process, so counts from an earlier test would be added
        // to this one's. It is cleared here and again in TearDown.
        sink->reset();
    }
    void TearDown() override
    {
        sink->reset();
        server.stop();
        FolioTest::TearDown();
    }
    // The address is also the key under which the sink files its record, so tests pass the same
    // string to readyItem and recordFor.
    std::string musicURL(const std::string& name) const { return server.baseURL() + "/music/" + name; }
    // Waits until loading has ended either way. The item may come back failed, and after a timeout
    // it is still unknown, so callers check the status themselves.
    std::shared_ptr<AVPlayerItem> readyItem(const std::string& url)
    {
        auto item = AVPlayerItem::playerItemWithURL(NSURL::URLWithString(url));
        EXPECT_TRUE(runUntil([&] { return item->status() != AVPlayerItemStatusUnknown; })) << url;
        return item;
    }
    // The bytes the stand-in serves at `url`.
    std::string fetch(const std::string& url)
    {
        std::string body;
        bool done = false;
        HTTPRequest r;
        r.url = url;
        // The callback runs later and writes to the locals by reference, so the function must wait
        // for it before returning. A transfer without a response leaves body empty, which the
        // callers' size checks catch.
        HTTPClient::send(r, [&](const HTTPResult& result) {
            if (result.response)
                body = result.response->body;
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return body;
    }
    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        const auto path = (tempDir / name).string();
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the path is handed out. Binary mode keeps them unaltered.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    orchid::OrchidLocal server;
    std::shared_ptr<AVHeadlessAudioSink> sink;
};

} // namespace

TEST_F(AVPlayerTest, MP3AndM4ATonesDecodeAtTheClocksPace)
{
    for (const char* name : { "morning.mp3", "morning.m4a", "waves.mp3", "waves.m4a" }) {
        SCOPED_TRACE(name);
        sink->reset();
        auto item = readyItem(musicURL(name));
        ASSERT_EQ(item->status(), AVPlayerItemStatusReadyToPlay);
        // The tolerance allows for the silence that encoders add to fill whole codec frames.
        EXPECT_NEAR(item->duration(), 4.0, 0.1);
        auto player = AVPlayer::playerWithPlayerItem(item);
        player->play();
        advance(1.0);
        const auto* record = sink->recordFor(musicURL(name));
        ASSERT_TRUE(record);
        // One second of stereo at 44.1 kHz, give or take one pull.
        EXPECT_NEAR(double(record->frames), 44100.0, 44100 * AVPlayer::kPullInterval + 1);
        // ffmpeg's sine is an eighth of full scale, spread to two channels at -3 dB (about 2900):
        // a real tone, neither silence nor noise at full scale.
        EXPECT_GT(record->peak, 2500);
        EXPECT_LT(record->peak, 3500);
        // The player's own count and the sink's must agree, so no frame is lost or counted twice
        // between them.
        EXPECT_EQ(player->framesPlayed(), record->frames);
        player->pause();
    }
}

TEST_F(AVPlayerTest, ATrackPlaysToItsEndAndStops)
{
    auto player = AVPlayer::playerWithPlayerItem(readyItem(musicURL("morning.m4a")));
    player->play();
    // Two seconds longer than the four-second track, so the player runs into the end while the
    // clock goes on.
    advance(6);
    const auto* record = sink->recordFor(musicURL("morning.m4a"));
    ASSERT_TRUE(record);
    EXPECT_NEAR(double(record->frames), 4.0 * 44100, 44100 * 0.05);
    EXPECT_TRUE(player->currentItem()->isAtEnd());
    // The count is copied out because record points at the sink's live data. A further second must
    // add nothing to it.
    const size_t frames = record->frames;
    advance(1);
    EXPECT_EQ(sink->recordFor(musicURL("morning.m4a"))->frames, frames);
}

TEST_F(AVPlayerTest, BadFilesAndAddressesLeaveTheItemFailedAndThePlayerSilent)
{
    // Real files are fetched first so that the cut copies begin with valid data. The size checks
    // make sure that half of one and 40 bytes of the other are truly fragments.
    const std::string m4a = fetch(musicURL("morning.m4a"));
    const std::string mp3 = fetch(musicURL("morning.mp3"));
    ASSERT_GT(m4a.size(), 1000u);
    ASSERT_GT(mp3.size(), 1000u);
    struct Case {
        const char* name;
        std::string url;
    };
    const Case cases[] = {
        // The M4A's index comes last: cut in half it cannot be read at all.
        { "truncated m4a", "file://" + writeFile("cut.m4a", m4a.substr(0, m4a.size() / 2)) },
        { "a few bytes of an mp3", "file://" + writeFile("cut.mp3", mp3.substr(0, 40)) },
        { "not audio", "file://" + writeFile("text.mp3", std::string(5000, 'x')) },
        { "an empty file", "file://" + writeFile("empty.m4a", "") },
        { "a missing file", "file://" + (tempDir / "missing.mp3").string() },
        { "not served", musicURL("nothing.mp3") },
        { "no such scheme", "ftp://127.0.0.1/a.mp3" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink->reset();
        auto item = readyItem(c.url);
        EXPECT_EQ(item->status(), AVPlayerItemStatusFailed);
        auto player = AVPlayer::playerWithPlayerItem(item);
        // Playing a failed item is allowed and must simply have no effect: neither the sink nor
        // the player counts a frame.
        player->play();
        advance(0.5);
        EXPECT_EQ(sink->totalFrames(), 0u);
        EXPECT_EQ(player->framesPlayed(), 0u);
    }
    // No URL at all.
    auto none = AVPlayerItem::playerItemWithURL(nullptr);
    ASSERT_TRUE(runUntil([&] { return none->status() == AVPlayerItemStatusFailed; }));
    // A failed transfer.
    server.failNext("/music/waves.mp3", orchid::Fault::status(500));
    // The first test plays this same address without trouble, so the failure here comes from the
    // 500 answer and not from the file.
    EXPECT_EQ(readyItem(musicURL("waves.mp3"))->status(), AVPlayerItemStatusFailed);
}

TEST_F(AVPlayerTest, PausePlayAndReplaceMoveTheSound)
{
    const std::string a = musicURL("morning.mp3"), b = musicURL("waves.m4a");
    auto player = AVPlayer::player();
    EXPECT_FALSE(player->currentItem());
    // The request to play is remembered: the item put in next starts sounding without a second
    // call to play().
    player->play(); // empty: nothing to play
    advance(0.2);
    EXPECT_EQ(sink->totalFrames(), 0u);

    player->replaceCurrentItemWithPlayerItem(readyItem(a));
    advance(0.5);
    const size_t first = sink->recordFor(a)->frames;
    EXPECT_NEAR(double(first), 0.5 * 44100, 44100 * AVPlayer::kPullInterval + 1);
    player->pause();
    EXPECT_EQ(player->rate(), 0);
    advance(1.0);
    EXPECT_EQ(sink->recordFor(a)->frames, first) << "paused";
    player->play();
    advance(0.5);
    // The two stretches of half a second add up to 44100 frames. Each may be off by one pull,
    // hence twice the tolerance used above.
    EXPECT_NEAR(double(sink->recordFor(a)->frames), 44100.0, 2 * 44100 * AVPlayer::kPullInterval + 2) << "resumed where it stopped";

    const size_t before = sink->recordFor(a)->frames;
    player->replaceCurrentItemWithPlayerItem(readyItem(b));
    advance(0.5);
    EXPECT_EQ(sink->recordFor(a)->frames, before) << "the old item stops";
    ASSERT_TRUE(sink->recordFor(b));
    EXPECT_NEAR(double(sink->recordFor(b)->frames), 0.5 * 44100, 44100 * AVPlayer::kPullInterval + 1);
    // Replacing the item while playing moves the sound over without a pause or another play().
    EXPECT_EQ(sink->lastURL(), b);

    // An item that is not ready yet starts once it is.
    auto late = AVPlayerItem::playerItemWithURL(NSURL::URLWithString(a));
    player->replaceCurrentItemWithPlayerItem(late);
    // Taken right after the switch: the old item must fall silent at once, even while the new one
    // is still loading.
    const size_t atSwitch = sink->recordFor(b)->frames;
    ASSERT_TRUE(runUntil([&] { return late->status() == AVPlayerItemStatusReadyToPlay; }));
    advance(0.25);
    EXPECT_EQ(sink->recordFor(b)->frames, atSwitch);
    EXPECT_GT(late->framesRead(), 0u);

    // Emptied: silent.
    player->replaceCurrentItemWithPlayerItem(nullptr);
    const size_t total = sink->totalFrames();
    advance(0.5);
    EXPECT_EQ(sink->totalFrames(), total);
}

// Needs no server or clock, so it runs without the fixture. The inputs are nothing at all, a bare
// MP3 tag mark with no data after it, and a long run of zeros that cannot be refused for its
// length alone.
TEST(AVAudioDecoder, RefusesWhatIsNoAudio)
{
    EXPECT_FALSE(AVAudioDecoder::open(""));
    EXPECT_FALSE(AVAudioDecoder::open("ID3"));
    EXPECT_FALSE(AVAudioDecoder::open(std::string(100000, '\0')));
}
