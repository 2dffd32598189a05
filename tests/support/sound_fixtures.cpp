/*
 * Makes the sound files that the tests play and picks the sound lines out of a transcript. WAVE
 * and MIDI data are computed in memory and returned as bytes, while compressed tones go through
 * FFmpeg straight into a file whose extension chooses the encoder. That path opens the encoder,
 * writes the header, feeds it frames of a sine, drains the packets after each one, and flushes
 * before the trailer. WriteSoundFiles combines these into the set of files that several tests
 * share.
 */
#include "support/sound_fixtures.h"

#include "media/sound_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace velq::test {

// The length is worked out in 64 bits, since rate times milliseconds passes 32 bits at 44100 Hz
// after about 48 seconds. 100 ms at that rate are 4410 frames. The amplitude is a share of full
// scale and must not exceed 1, or the sample no longer fits 16 bits. Each sample is repeated for
// every channel.
std::string ToneWave(int ms, double hz, double amplitude, int rate_hz, int channels) {
  const uint32_t frames = static_cast<uint32_t>(int64_t{rate_hz} * ms / 1000);
  std::vector<int16_t> samples;
  samples.reserve(size_t{frames} * channels);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto s = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate_hz)));
    samples.insert(samples.end(), channels, s);
  }
  return media::EncodeWave(samples, rate_hz, channels);
}

// The notes follow each other without a gap, so the piece lasts notes * note_ms: two notes of 150
// ms are 144 ticks each and 300 ms together. The division drops any fraction of a tick.
std::string TinyMidi(int notes, int note_ms) {
  // 120 beats a minute: 480 ticks are 500 ms.
  const uint32_t ticks = static_cast<uint32_t>(note_ms * 480 / 500);
  media::MidiTrack piano;
  for (int i = 0; i < notes; ++i) piano.notes.push_back({i * ticks, ticks, 60, 96});
  return media::EncodeMidi({piano}, 480, 120);
}

namespace {

// Owns the FFmpeg objects of one encoding, so EncodeTone can return at any point without cleaning
// up. The pointers may still be null then. The file is closed before the format context, because
// the context holds the pointer to it; the stream goes with the context.
struct Encoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  ~Encoder() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
  // Takes packets until the codec has none ready, which is the normal end both between frames and
  // after the flush; only a failed write gives false. Times are converted because the muxer may
  // have chosen another time base for the stream when it wrote the header.
  bool Drain(AVStream* stream) {
    while (avcodec_receive_packet(codec, packet) == 0) {
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
    return true;
  }
};

// Null for any other extension, or when the FFmpeg build lacks the encoder; EncodeTone then
// returns false.
const AVCodec* EncoderFor(const std::string& ext) {
  if (ext == ".mp3") return avcodec_find_encoder_by_name("libmp3lame");
  if (ext == ".flac") return avcodec_find_encoder(AV_CODEC_ID_FLAC);
  if (ext == ".ogg") return avcodec_find_encoder_by_name("libvorbis");
  return nullptr;
}

}  // namespace

bool EncodeTone(const std::filesystem::path& path, int ms, double hz, double amplitude) {
  const AVCodec* codec = EncoderFor(path.extension().string());
  Encoder enc;
  if (!codec || avformat_alloc_output_context2(&enc.format, nullptr, nullptr, path.c_str()) < 0) return false;
  AVStream* stream = avformat_new_stream(enc.format, nullptr);
  enc.codec = avcodec_alloc_context3(codec);
  if (!stream || !enc.codec) return false;
  enc.codec->sample_rate = 44100;
  enc.codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  enc.codec->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
  enc.codec->bit_rate = 128000;
  enc.codec->time_base = {1, 44100};
  // Some containers keep the codec's setup data in their header. The flag has to be set before the
  // codec is opened to have an effect.
  if (enc.format->oformat->flags & AVFMT_GLOBALHEADER) enc.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(enc.codec, codec, nullptr) < 0) return false;
  avcodec_parameters_from_context(stream->codecpar, enc.codec);
  stream->time_base = enc.codec->time_base;
  if (avio_open(&enc.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(enc.format, nullptr) < 0)
    return false;
  enc.frame = av_frame_alloc();
  enc.packet = av_packet_alloc();
  // Codecs that take frames of any size report 0, and 1024 is used for them.
  const int frame_size = enc.codec->frame_size > 0 ? enc.codec->frame_size : 1024;
  // Whole frames are sent, so the tone is rounded up: 300 ms are 13230 samples, which at 1152 a
  // frame become 12 frames or 13824 samples.
  const int64_t total = int64_t{44100} * ms / 1000;
  for (int64_t at = 0; at < total; at += frame_size) {
    // The size, format and layout must be set before the buffer is requested, and again on every
    // pass, because the unref at the end of the loop clears them.
    enc.frame->nb_samples = frame_size;
    enc.frame->format = enc.codec->sample_fmt;
    av_channel_layout_copy(&enc.frame->ch_layout, &enc.codec->ch_layout);
    enc.frame->sample_rate = 44100;
    if (av_frame_get_buffer(enc.frame, 0) < 0) return false;
    for (int i = 0; i < frame_size; ++i) {
      const double v = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(at + i) / 44100);
      for (int c = 0; c < 2; ++c) {
        // Planar formats have one buffer per channel, indexed by i; packed ones keep both channels
        // in the first buffer, at 2 * i + c.
        switch (enc.codec->sample_fmt) {
          case AV_SAMPLE_FMT_FLTP:
            reinterpret_cast<float*>(enc.frame->data[c])[i] = static_cast<float>(v);
            break;
          case AV_SAMPLE_FMT_S16P:
            reinterpret_cast<int16_t*>(enc.frame->data[c])[i] = static_cast<int16_t>(v * 32767);
            break;
          case AV_SAMPLE_FMT_S32:
            reinterpret_cast<int32_t*>(enc.frame->data[0])[2 * i + c] = static_cast<int32_t>(v * 2147483647.0);
            break;
          default:
            reinterpret_cast<int16_t*>(enc.frame->data[0])[2 * i + c] = static_cast<int16_t>(v * 32767);
        }
      }
    }
    enc.frame->pts = at;
    if (avcodec_send_frame(enc.codec, enc.frame) < 0 || !enc.Drain(stream)) return false;
    av_frame_unref(enc.frame);
  }
  // A null frame tells the encoder that the input is over, and it gives out the packets it still
  // holds. They must be written before the trailer.
  avcodec_send_frame(enc.codec, nullptr);
  return enc.Drain(stream) && av_write_trailer(enc.format) == 0;
}

// The CD track lasts 3000 ms, long enough to be still playing through a fade of 2000. The result
// reports the MP3 alone.
bool WriteSoundFiles(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "cd");
  std::ofstream(dir / "cd/track02.wav", std::ios::binary) << ToneWave(3000);
  std::ofstream(dir / "bgm.mid", std::ios::binary) << TinyMidi(2, 150);
  std::ofstream(dir / "se.wav", std::ios::binary) << ToneWave(100);
  return EncodeTone(dir / "m.mp3", 300);
}

// Keeps the text after " sound: " and drops the times, so the lists compare what was played and in
// which order.
std::vector<std::string> SoundPayloads(const std::string& transcript) {
  std::vector<std::string> out;
  std::istringstream in(transcript);
  for (std::string line; std::getline(in, line);)
    if (auto at = line.find(" sound: "); at != std::string::npos) out.push_back(line.substr(at + 8));
  return out;
}

}  // namespace velq::test
