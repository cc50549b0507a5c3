#pragma once
// Decodes one whole audio file held in memory (MP3, AAC in M4A, whatever FFmpeg's demuxers read) to
// interleaved 16-bit stereo at 44.1 kHz, a block at a time. Nothing here reads the network or files.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class AVAudioDecoder {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    // Nullptr when the bytes hold no decodable audio stream (the header is probed and the codec
    // opened here, so a file that is not audio fails at once).
    static std::unique_ptr<AVAudioDecoder> open(std::string bytes);
    ~AVAudioDecoder();

    // Writes up to `frames` frames (kChannels samples each) to `out`; fewer only at the end of the
    // stream or at a damaged spot that ends decoding. 0: nothing more.
    size_t read(int16_t* out, size_t frames);
    bool atEnd() const;
    // Seconds of audio the container announces (0 when it does not say).
    double duration() const;

private:
    AVAudioDecoder();
    struct Impl;
    std::unique_ptr<Impl> m;
};
