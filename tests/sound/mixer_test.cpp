// The mixer and its sources, without a device: what reaches the output
// stream, at what level and for how long.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/audio/mp3_stream.h"
#include "platform/audio/sdl_audio.h"
#include "platform/audio/wave_reader.h"
#include "support/sound_fixtures.h"
#include "support/test_game.h"

namespace velq::test {
namespace {

constexpr size_t FramesFor(int ms) {
  // Rounds down to whole frames: at 44,100 Hz, 5 ms would be 220 and not 220.5.
  return static_cast<size_t>(MixerAudio::kRateHz) * ms / 1000;
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// The left channel's root-mean-square level over frames [from, to).
double Rms(const std::vector<float>& stereo, size_t from, size_t to) {
  double sum = 0;
  // Frames are interleaved, so frame i has its left sample at 2 * i. The sum is kept in double
  // because small squares would lose precision in a long float sum.
  for (size_t i = from; i < to; ++i) sum += double{stereo[2 * i]} * stereo[2 * i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// Rendering moves the mixer's sources forward, so consecutive calls give consecutive stretches of
// sound. The buffer holds two floats a frame, while Render counts frames.
std::vector<float> RenderMs(MixerAudio& mixer, int ms) {
  std::vector<float> out(2 * FramesFor(ms));
  mixer.Render(out.data(), out.size() / 2);
  return out;
}

// A sine at amplitude a has the level a / sqrt(2).
constexpr double kHalfSineRms = 0.5 / 1.41421356;

TEST(Mixer, WaveToneReachesTheRecordedOutputAtItsLevelAndGain) {
  MixerAudio mixer({});
  // Looped, because 400 ms are rendered from a 300 ms tone.
  ASSERT_TRUE(mixer.PlayWave(Bytes(ToneWave(300)), true));
  std::vector<float> out = RenderMs(mixer, 200);
  mixer.SetGain(AudioChannel::kWave, 0.5f);
  std::vector<float> quieter = RenderMs(mixer, 200);
  out.insert(out.end(), quieter.begin(), quieter.end());

  // Recorded to a file and read back, as a player's ear would get it.
  std::vector<int16_t> pcm;
  // A peak of 0.5 becomes 16384 on a scale of 32767, well within 16 bits.
  for (float v : out) pcm.push_back(static_cast<int16_t>(std::lround(v * 32767)));
  TempGame dir;
  const std::vector<uint8_t> image = EncodeWave16(pcm, MixerAudio::kRateHz);
  dir.WriteBytes("mix.wav", std::string(image.begin(), image.end()));
  const std::string back = dir.ReadBytes("mix.wav");
  auto recorded = ParseWave(reinterpret_cast<const uint8_t*>(back.data()), back.size());
  ASSERT_TRUE(recorded);
  ASSERT_EQ(recorded->Frames(), FramesFor(400));
  EXPECT_NEAR(Rms(recorded->stereo, 0, FramesFor(200)), kHalfSineRms, 0.005);
  // Past the 5 ms glide the level is half.
  EXPECT_NEAR(Rms(recorded->stereo, FramesFor(210), FramesFor(400)), kHalfSineRms / 2, 0.005);
}

TEST(Mixer, AWavePlayedOnceEndsAndOtherRatesKeepTheirLength) {
  for (int rate : {44100, 22050, 8000}) {
    MixerAudio mixer({});
    // At 8,000 Hz the 100 ms are 800 samples; played at 44,100 Hz without resampling they would
    // last just 18 ms.
    ASSERT_TRUE(mixer.PlayWave(Bytes(ToneWave(100, 440, 0.5, rate, 1)), false)) << rate;
    std::vector<float> out = RenderMs(mixer, 200);
    EXPECT_NEAR(Rms(out, FramesFor(10), FramesFor(90)), kHalfSineRms, 0.01) << rate;
    // One millisecond past the nominal end is left as slack; from there on the output must be
    // exactly zero.
    EXPECT_EQ(Rms(out, FramesFor(101), FramesFor(200)), 0) << rate;
  }
}

// A looping WAVE counts each time it goes round, at any rate; one played
// once counts nothing.
TEST(Mixer, ALoopingWaveCountsItsRounds) {
  for (int rate : {44100, 22050, 8000}) {
    MixerAudio mixer({});
    ASSERT_TRUE(mixer.PlayWave(Bytes(ToneWave(100, 440, 0.5, rate, 1)), true)) << rate;
    RenderMs(mixer, 99);
    EXPECT_EQ(mixer.WaveRounds(), 0u) << rate;
    RenderMs(mixer, 252);
    EXPECT_EQ(mixer.WaveRounds(), 3u) << rate;
    ASSERT_TRUE(mixer.PlayWave(Bytes(ToneWave(100, 440, 0.5, rate, 1)), false));
    RenderMs(mixer, 350);
    EXPECT_EQ(mixer.WaveRounds(), 0u) << rate;
  }
}

TEST(Mixer, GainGlidesToSilenceWithinItsFrames) {
  MixerAudio mixer({});
  ASSERT_TRUE(mixer.PlayWave(Bytes(ToneWave(100)), true));
  // Set before anything is rendered, so the glide falls in the first kGlideFrames frames: still
  // audible over the first half, exactly zero afterwards.
  mixer.SetGain(AudioChannel::kWave, 0);
  std::vector<float> out = RenderMs(mixer, 50);
  EXPECT_GT(Rms(out, 0, MixerAudio::kGlideFrames / 2), 0.05);
  EXPECT_EQ(Rms(out, MixerAudio::kGlideFrames, out.size() / 2), 0);
}

TEST(WaveReader, DamagedOrForeignImagesAreRefused) {
  const std::string good = ToneWave(10);
  std::string no_format = good;
  // Offsets in a plain WAVE header: the format chunk's name is at 12, its size at 16 to 19, the
  // format tag at 20 and the channel count at 22.
  no_format.replace(12, 4, "junk");
  std::string huge_format = good;
  // The size is little-endian and becomes 0x7F0000FF, far more than the image holds, so it has to
  // be checked against the bytes that are left.
  huge_format[16] = '\xFF';
  huge_format[19] = '\x7F';
  std::string compressed = good;
  compressed[20] = 2;  // ADPCM
  std::string no_channels = good;
  no_channels[22] = 0;
  // Eleven bytes are one short of the RIFF header, and "AVI " marks a RIFF file of another kind.
  for (const std::string& image : {std::string(), good.substr(0, 11), std::string("RIFF....AVI "), no_format,
                                   huge_format, compressed, no_channels})
    EXPECT_FALSE(ParseWave(reinterpret_cast<const uint8_t*>(image.data()), image.size())) << image.size();
  // A data chunk cut short plays what is there.
  const std::string cut = good.substr(0, good.size() - 100);
  auto sound = ParseWave(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
  ASSERT_TRUE(sound);
  // 16-bit stereo takes 4 bytes a frame, so the 100 missing bytes are 25 frames.
  EXPECT_EQ(sound->Frames(), FramesFor(10) - 25);
}

// RIFF pads an odd-sized chunk with one byte. A reader that skips just the stated size would look
// for the next chunk one byte too early.
TEST(WaveReader, ReadsEachSampleFormatPastOtherChunks) {
  // The fuzz seeds: 64 frames of a sine each, behind an odd-sized LIST chunk.
  for (const char* name : {"pcm16_stereo.wav", "pcm8_mono.wav", "pcm24.wav", "float32.wav", "extensible.wav"}) {
    const std::string image = ReadSource(std::string("tests/fuzz/corpus/wave/") + name);
    auto sound = ParseWave(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    ASSERT_TRUE(sound) << name;
    EXPECT_EQ(sound->Frames(), 64u) << name;
    // sin(1/5) at the second frame: the same sign and a sensible size in every format.
    EXPECT_GT(sound->stereo[2], 0.05f) << name;
    EXPECT_LT(sound->stereo[2], 0.5f) << name;
    EXPECT_EQ(sound->stereo[2], sound->stereo[3]) << name;  // mono is heard on both sides
  }
}

TEST(Mixer, MidiSoundsThroughTheSoundFontUntilItsEndAndRestarts) {
  const std::string font = FindSoundFont("");
  if (font.empty()) GTEST_SKIP() << "no SoundFont installed";
  MixerOptions options;
  options.soundfont = font;
  MixerAudio mixer(options);
  const std::string midi = TinyMidi(2, 150);
  ASSERT_TRUE(mixer.OpenMidi(std::vector<uint8_t>(midi.begin(), midi.end())));
  // RestartMidi starts an opened piece, and starts it again after its end without another
  // OpenMidi.
  ASSERT_TRUE(mixer.RestartMidi());
  std::vector<float> out = RenderMs(mixer, 250);
  EXPECT_GT(Rms(out, FramesFor(20), FramesFor(250)), 0.005);
  EXPECT_TRUE(mixer.MidiPlaying());
  RenderMs(mixer, 200);
  EXPECT_FALSE(mixer.MidiPlaying());
  ASSERT_TRUE(mixer.RestartMidi());
  EXPECT_TRUE(mixer.MidiPlaying());
  mixer.CloseMidi();
  EXPECT_FALSE(mixer.MidiPlaying());
}

TEST(Mixer, TrackFilesOfEachKindPlayAndReportTheirEndOnce) {
  TempGame dir;
  dir.WriteBytes("t.wav", ToneWave(200));
  for (const char* name : {"t.wav", "t.flac", "t.ogg", "t.mp3"}) {
    const auto path = dir.dir() / name;
    if (!std::filesystem::exists(path)) {
      ASSERT_TRUE(EncodeTone(path, 200)) << name;
    }
    MixerAudio mixer({});
    ASSERT_TRUE(mixer.PlayTrack(path.string())) << name;
    std::vector<float> out = RenderMs(mixer, 150);
    // Measured from 60 ms on because lossy encoders can add a quiet lead-in; the wider tolerance
    // covers their loss.
    EXPECT_NEAR(Rms(out, FramesFor(60), FramesFor(150)), kHalfSineRms, 0.03) << name;
    EXPECT_FALSE(mixer.TakeTrackFinished()) << name;
    // Brings the total to 400 ms for a 200 ms track, which leaves room for encoder padding. Taking
    // the end also clears it, so the second call gives false.
    RenderMs(mixer, 250);
    EXPECT_TRUE(mixer.TakeTrackFinished()) << name;
    EXPECT_FALSE(mixer.TakeTrackFinished()) << name;
    EXPECT_FALSE(mixer.TrackPlaying()) << name;
  }
  MixerAudio mixer({});
  EXPECT_FALSE(mixer.PlayTrack((dir.dir() / "none.ogg").string()));
  EXPECT_FALSE(mixer.PlayTrack(dir.dir().string()));  // a folder is no track
  // A plain open of a FIFO for reading waits until a writer appears, so PlayTrack must not simply
  // open the path, or the test would hang here.
  ASSERT_EQ(mkfifo((dir.dir() / "fifo.ogg").c_str(), 0600), 0);
  EXPECT_FALSE(mixer.PlayTrack((dir.dir() / "fifo.ogg").string()));  // refused, without blocking
  ASSERT_TRUE(mixer.PlayTrack((dir.dir() / "t.wav").string()));
  mixer.StopTrack();
  RenderMs(mixer, 300);
  EXPECT_FALSE(mixer.TakeTrackFinished());  // a stopped track did not finish
}

TEST(Mixer, ConvertsAPackedSoundIntoANativeWave) {
  TempGame dir;
  ASSERT_TRUE(EncodeTone(dir.dir() / "v.ogg", 200));
  MixerAudio mixer({});
  const std::string out = (dir.dir() / "out.wav").string();
  ASSERT_TRUE(mixer.ConvertToWave((dir.dir() / "v.ogg").string(), out));
  const std::string image = dir.ReadBytes("out.wav");
  auto sound = ParseWave(reinterpret_cast<const uint8_t*>(image.data()), image.size());
  ASSERT_TRUE(sound);
  EXPECT_NEAR(static_cast<double>(sound->Frames()), FramesFor(200), FramesFor(30));
  EXPECT_NEAR(Rms(sound->stereo, FramesFor(50), FramesFor(150)), kHalfSineRms, 0.03);
  dir.WriteBytes("bad.ogg", "not a sound at all");
  EXPECT_FALSE(mixer.ConvertToWave((dir.dir() / "bad.ogg").string(), out));
}

TEST(Mixer, WithoutADeviceEveryPlaySucceedsSilently) {
  // SDL reads the variable when its audio starts, so it is set just around the constructor and
  // does not reach later tests.
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  SdlAudio audio("", nullptr);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(audio.HasDevice());
  EXPECT_TRUE(audio.Mixer().PlayWave(Bytes(ToneWave(50)), false));
  audio.Follow(10);
  audio.Follow(100000);  // renders and drops; never waits
}

TEST(Mixer, TheDeviceClosesAfterSilenceAndOpensForTheNextSound) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Atomic because the callback runs on the audio thread while the test reads the count.
  std::atomic<int> pulls{0};
  SdlAudio audio("", nullptr, [&](const float*, size_t) { ++pulls; });
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(audio.HasDevice());
  auto pulled_again = [&] {
    const int before = pulls;
    // Waits for a pull newer than the count taken on entry, for 200 sleeps of 10 ms, about 2 s, at
    // most.
    for (int i = 0; i < 200 && pulls == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pulls > before;
  };
  EXPECT_TRUE(pulled_again());
  // Silence from 1000 on (the clock is the caller's): closed at 1000 + the limit.
  audio.Follow(1000);
  // One millisecond before the limit the device must still be open; the next Follow, at the limit
  // itself, closes it.
  audio.Follow(1000 + SdlAudio::kCloseAfterSilenceMs - 1);
  EXPECT_TRUE(pulled_again());
  audio.Follow(1000 + SdlAudio::kCloseAfterSilenceMs);
  const int closed_at = pulls;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(pulls, closed_at);
  ASSERT_TRUE(audio.Mixer().PlayWave(Bytes(ToneWave(50)), false));
  EXPECT_TRUE(pulled_again());
  EXPECT_TRUE(audio.Mixer().DeviceListening());
}

// Renders on, 1,024 frames at a time as a device asks (half a PCM buffer,
// so buffers end exactly on a boundary), until `done` holds (real time
// bounds it). `ms` counts the rendered time.
template <typename Done>
bool AdvanceUntil(MixerAudio& mixer, uint64_t* ms, Done done) {
  std::vector<float> out(2 * 1024);
  // At most 5,000 rounds of at least 1 ms each, so a condition that does not come true ends the
  // wait after some seconds. The final call to done tells the two outcomes apart.
  for (int i = 0; i < 5000 && !done(); ++i) {
    mixer.Render(out.data(), 1024);
    *ms += 23;
    // Gives the decoding thread time to fill its buffers, as rendering here can run far faster
    // than real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

class Mp3StreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(EncodeTone(dir_.dir() / "m.mp3", 300)); }
  std::vector<uint8_t> File(const char* name = "m.mp3") const { return Bytes(dir_.ReadBytes(name)); }
  TempGame dir_;
  MixerAudio mixer_{MixerOptions{}};
  uint64_t ms_ = 0;
};

TEST_F(Mp3StreamTest, APieceEndsByItselfAfterOnePass) {
  auto stream = Mp3Stream::Start(mixer_, File(), false);
  EXPECT_TRUE(AdvanceUntil(mixer_, &ms_, [&] { return stream->Ended(); }));
  EXPECT_EQ(stream->Passes(), 1);
  // 300 ms of 44.1 kHz stereo is about 52 kB: far more decode steps than buffers.
  EXPECT_GT(stream->DecodeCalls(), 4);
  EXPECT_TRUE(stream->Stop(4000));
}

TEST_F(Mp3StreamTest, ALoopingPieceStartsAgainUntilStopped) {
  auto stream = Mp3Stream::Start(mixer_, File(), true);
  EXPECT_TRUE(AdvanceUntil(mixer_, &ms_, [&] { return stream->Passes() >= 3; }));
  EXPECT_TRUE(stream->Stop(4000));
  const int calls = stream->DecodeCalls();
  // ms_ still holds the time of the looping phase, so this runs until more than 2,500 ms in total.
  AdvanceUntil(mixer_, &ms_, [&] { return ms_ > 2000 + 500; });
  EXPECT_EQ(stream->DecodeCalls(), calls);  // no decoding after the stop
  EXPECT_TRUE(stream->Ended());
}

TEST_F(Mp3StreamTest, StopInTheMiddleEndsTheThreadAndADamagedFileEndsAtOnce) {
  auto stream = Mp3Stream::Start(mixer_, File(), true);
  // 50 ms is well inside the first 300 ms pass, so the stop meets a piece in the middle of
  // playing.
  AdvanceUntil(mixer_, &ms_, [&] { return ms_ > 50; });
  EXPECT_TRUE(stream->Stop(4000));
  EXPECT_TRUE(stream->Ended());

  dir_.WriteBytes("bad.mp3", std::string(5000, '\x55'));
  // Looping is requested here, yet a file that yields no sound must end after one pass, or the
  // thread would start it over for ever.
  auto bad = Mp3Stream::Start(mixer_, File("bad.mp3"), true);
  EXPECT_TRUE(AdvanceUntil(mixer_, &ms_, [&] { return bad->Ended(); }));
  EXPECT_EQ(bad->Passes(), 1);  // no sound: not looped
  EXPECT_TRUE(bad->Stop(4000));
}

// The length a scan finds is what the stream's decoder gives, frame for
// frame; bytes without an MPEG frame have none.
TEST_F(Mp3StreamTest, AScanFindsTheLengthTheDecoderGives) {
  const std::vector<uint8_t> file = File();
  const std::optional<Mp3Length> length = ScanMp3(file.data(), file.size());
  ASSERT_TRUE(length);
  auto decoder = MakeMpg123Decoder();
  decoder->Init();
  const PcmFormat format = decoder->GetWaveformat(file.data(), file.size());
  uint8_t out[8192];
  size_t written = 0, bytes = 0;
  for (auto result = decoder->Decode(file.data(), file.size(), out, sizeof out, &written);
       result == Mp3Decoder::kOutputReady; result = decoder->Decode(nullptr, 0, out, sizeof out, &written))
    bytes += written;
  decoder->Exit();
  EXPECT_EQ(length->rate_hz, format.rate_hz);
  EXPECT_EQ(length->frames, bytes / (2 * format.channels));
  EXPECT_NEAR(static_cast<double>(length->MixerFrames()), FramesFor(300), FramesFor(30));
  for (const std::string& bad : {std::string(), std::string(5000, '\x55'), std::string("ID3\x04\0\0\0\0\0\0", 10)})
    EXPECT_FALSE(ScanMp3(reinterpret_cast<const uint8_t*>(bad.data()), bad.size())) << bad.size();
}

// A looping piece's rounds follow the mixer's clock and the piece's
// length, however far ahead of the clock the thread has decoded; a clock
// that jumps (nothing rendered while nothing else sounds) counts the same.
TEST_F(Mp3StreamTest, RoundsFollowTheMixersClock) {
  auto looping = Mp3Stream::Start(mixer_, File(), true, FramesFor(300));
  auto once = Mp3Stream::Start(mixer_, File(), false, FramesFor(300));
  mixer_.AdvanceToMs(0);
  mixer_.AdvanceToMs(299);
  EXPECT_EQ(looping->Rounds(), 0u);
  mixer_.AdvanceToMs(300);
  EXPECT_EQ(looping->Rounds(), 1u);
  mixer_.AdvanceToMs(1000);
  EXPECT_EQ(looping->Rounds(), 3u);
  EXPECT_EQ(once->Rounds(), 0u);
  EXPECT_TRUE(looping->Stop(4000));
  EXPECT_TRUE(once->Stop(4000));
  auto unknown = Mp3Stream::Start(mixer_, File(), true, 0);
  mixer_.AdvanceToMs(2000);
  EXPECT_EQ(unknown->Rounds(), 0u);
  EXPECT_TRUE(unknown->Stop(4000));
}

// An empty file (its bytes have no address at all) and a single byte: the
// pass reads nothing, decodes nothing and ends.
TEST_F(Mp3StreamTest, AnEmptyOrOneByteFileEndsAtOnce) {
  for (const std::vector<uint8_t>& file : {std::vector<uint8_t>{}, std::vector<uint8_t>{0xff}}) {
    auto stream = Mp3Stream::Start(mixer_, file, true);
    EXPECT_TRUE(AdvanceUntil(mixer_, &ms_, [&] { return stream->Ended(); })) << file.size();
    EXPECT_EQ(stream->Passes(), 1);
    EXPECT_TRUE(stream->Stop(4000));
  }
}

}  // namespace
}  // namespace velq::test
