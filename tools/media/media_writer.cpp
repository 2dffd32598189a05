/*
 * Turns pixels, palette indices and named byte strings into finished image, archive and movie
 * files. The Encode functions build a whole file in memory and return it as a string, some through
 * library callbacks that append to that string; WriteFile puts such bytes on disk. WriteAvi
 * instead writes straight to its path: it opens the encoders and streams, writes the header, sends
 * the pictures and then the tone through AviWriter, and ends with the trailer.
 */
#include "media/media_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace velq::media {

// The cast to size_t comes first so that the byte count is not worked out in int.
RgbPicture::RgbPicture(int w, int h, uint32_t fill) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {
  FillRect(0, 0, w, h, fill);
}

// Points outside the picture are dropped, so shapes may run over the edges; FillRect relies on
// this too.
void RgbPicture::Set(int x, int y, uint32_t v) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
  p[0] = static_cast<uint8_t>(v >> 16), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v);
}

void RgbPicture::FillRect(int x, int y, int w, int h, uint32_t v) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) Set(xx, yy, v);
}

std::string EncodePng(const RgbPicture& picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With no buffer this call only reports the size needed. The second call writes the file and
  // sets size to the bytes used, hence the resize; if it fails the result is an empty string.
  png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), 0, nullptr);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgb.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::string EncodeJpeg(const RgbPicture& picture, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates one and enlarges it as needed; it belongs to the
  // caller, who frees it below.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first, and the quality
  // afterwards because it replaces the default tables.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row =
        const_cast<uint8_t*>(picture.rgb.data()) + static_cast<size_t>(info.next_scanline) * picture.width * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Finishing flushes the last bytes and stores the final buffer and size, so the copy into out
  // must come after it.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return out;
}

namespace {

// Appends to the string that EGifOpen was given as user data; returning n tells giflib that all
// bytes were taken.
int GifWrite(GifFileType* gif, const GifByteType* bytes, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  return n;
}

// The frame has no colour map of its own and so uses the global one. The indices must hold width *
// height bytes.
bool PutGifFrame(GifFileType* gif, int width, int height, const std::vector<uint8_t>& indices) {
  if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_OK) return false;
  for (int y = 0; y < height; ++y)
    if (EGifPutLine(gif, const_cast<uint8_t*>(indices.data()) + static_cast<size_t>(y) * width, width) != GIF_OK)
      return false;
  return true;
}

}  // namespace

std::string EncodeGif(int width, int height, const std::vector<uint8_t>& indices, const std::vector<uint32_t>& palette,
                      const std::vector<uint8_t>& second_frame) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  // The map always has 256 entries: a shorter palette is padded with black, and colours past the
  // 256th are ignored.
  std::vector<GifColorType> colors(256);
  for (size_t i = 0; i < palette.size() && i < 256; ++i)
    colors[i] = GifColorType{static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                             static_cast<GifByteType>(palette[i])};
  ColorMapObject* map = GifMakeMapObject(256, colors.data());
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK && PutGifFrame(gif, width, height, indices);
  if (ok && !second_frame.empty()) ok = PutGifFrame(gif, width, height, second_frame);
  GifFreeMapObject(map);
  // Closing writes the GIF's end marker through GifWrite, so out is complete only after this call.
  EGifCloseFile(gif, &error);
  return ok ? out : std::string();
}

namespace {

la_ssize_t AppendArchiveBytes(archive*, void* out, const void* bytes, size_t n) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), n);
  return static_cast<la_ssize_t>(n);
}

}  // namespace

std::string EncodeArchive(const std::string& format, const Members& members) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_set_format_by_name(a, format.c_str());
  // A last block size of 1 keeps libarchive from padding the end of the output.
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open(a, &out, nullptr, AppendArchiveBytes, nullptr);
  for (const auto& [name, bytes] : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    // The size goes into the member's header, so it must be set before archive_write_header.
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_write_header(a, entry);
    archive_write_data(a, bytes.data(), bytes.size());
    archive_entry_free(entry);
  }
  // Closing writes what ends the archive, such as a zip's central directory, into out, so it must
  // precede the return.
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

namespace {

// The CRC-16 of LZH files (polynomial 0x8005, bits reflected).
uint16_t Crc16(const std::string& bytes) {
  // Starting from 0, an empty member has the checksum 0; the single byte 0x01 gives 0xC0C1.
  uint16_t crc = 0;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// Lowest byte first: 0x1234 in 2 bytes becomes 34 12. At most 4 bytes make sense for a 32-bit
// value.
void PutLe(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

// Each member is a size byte, a checksum byte, the header h and then the raw data. Both leading
// bytes describe h, so h is built in full first. It takes 22 bytes plus the name, 35 for a
// 13-letter name; as the size is one byte, a name can have at most 233 bytes.
std::string EncodeLzh(const Members& members) {
  std::string out;
  for (const auto& [name, bytes] : members) {
    std::string h = "-lh0-";
    PutLe(h, static_cast<uint32_t>(bytes.size()), 4);  // packed size
    PutLe(h, static_cast<uint32_t>(bytes.size()), 4);  // original size
    PutLe(h, 0x5A210000, 4);                           // DOS time: 2025-01-01
    h.push_back(0x20);                                 // attribute: archive
    h.push_back(0);                                    // header level 0
    h.push_back(static_cast<char>(name.size()));
    h += name;
    PutLe(h, Crc16(bytes), 2);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    out.push_back(static_cast<char>(h.size()));
    out.push_back(static_cast<char>(sum & 0xFF));
    out += h;
    out += bytes;
  }
  // A header size of 0 marks the end of the archive.
  out.push_back(0);
  return out;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

namespace {

// Owns the contexts and the packet, so WriteAvi can return early at any step and still release
// everything and close the file. The streams belong to format and are freed with it.
struct AviWriter {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  AVPacket* packet = av_packet_alloc();
  ~AviWriter() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_packet_free(&packet);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
  // Takes packets until the encoder has none ready, either because it wants another frame or
  // because it is flushed. Times are converted from the encoder's units to the stream's, which the
  // muxer may change when it writes the header. The interleaved write takes over the packet's data
  // and leaves it blank for reuse.
  bool Drain(AVCodecContext* codec, AVStream* stream) {
    while (avcodec_receive_packet(codec, packet) == 0) {
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
    return true;
  }
  // Draining after each frame keeps room in the encoder for the next. A null frame tells the
  // encoder that the input has ended and brings out what it still holds.
  bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    return avcodec_send_frame(codec, frame) == 0 && Drain(codec, stream);
  }
};

// The encoder's pixel format: its first, or with `full_chroma` the first
// of the 4:4:4 ones it takes.
AVPixelFormat VideoFormat(const AVCodec* codec, bool full_chroma) {
  if (!codec->pix_fmts) return AV_PIX_FMT_YUV420P;
  if (full_chroma)
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
      if (*f == AV_PIX_FMT_YUVJ444P || *f == AV_PIX_FMT_YUV444P) return *f;
  return codec->pix_fmts[0];
}

AVCodecContext* OpenVideoEncoder(const AVCodec* codec, int width, int height, int fps, const VideoQuality& quality) {
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = width;
  c->height = height;
  // One tick is one picture, so picture i simply has the timestamp i.
  c->time_base = AVRational{1, fps};
  c->framerate = AVRational{fps, 1};
  c->pix_fmt = VideoFormat(codec, quality.full_chroma);
  c->gop_size = 12;
  if (quality.quantiser > 0) {
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // FFmpeg holds quality in lambda units, 118 to one quantiser step, so a quantiser of 3 becomes
    // 354.
    c->global_quality = FF_QP2LAMBDA * quality.quantiser;
  }
  // Lets the encoder take pixel formats it counts as outside the strict standard, as "mjpeg" does
  // with YUV that is not full range.
  c->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
  // Freeing also sets c to null, which is how the caller learns of the failure.
  if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
  return c;
}

AVCodecContext* OpenAudioEncoder() {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = 22050;
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&c->ch_layout, 1);
  c->time_base = AVRational{1, 22050};
  if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
  return c;
}

bool WriteTone(AviWriter& w, int frames, int fps, int tone_hz) {
  constexpr int kChunk = 1024;
  // The tone lasts as long as the pictures: 45 frames at 15 a second give 66150 samples, sent as
  // 64 chunks of 1024 and a last one of 614.
  const int64_t total = int64_t{22050} * frames / fps;
  AVFrame* f = av_frame_alloc();
  bool ok = true;
  for (int64_t at = 0; ok && at < total; at += kChunk) {
    f->nb_samples = static_cast<int>(std::min<int64_t>(kChunk, total - at));
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = 22050;
    av_channel_layout_default(&f->ch_layout, 1);
    av_frame_get_buffer(f, 0);
    auto* s = reinterpret_cast<int16_t*>(f->data[0]);
    // The phase comes from the sample's position in the whole track, so the wave runs on without a
    // click between chunks.
    for (int i = 0; i < f->nb_samples; ++i)
      s[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * tone_hz * static_cast<double>(at + i) / 22050));
    f->pts = at;
    ok = w.Send(w.audio, w.audio_stream, f);
    // This drops the buffer and resets the fields, which is why each round sets them again.
    av_frame_unref(f);
  }
  av_frame_free(&f);
  return ok && w.Send(w.audio, w.audio_stream, nullptr);
}

bool WriteFrames(AviWriter& w, int frames, const std::function<RgbPicture(int)>& draw) {
  AVCodecContext* c = w.video;
  // Converts RGB to the encoder's pixel format without scaling, so draw must return pictures of
  // exactly the movie's size.
  SwsContext* sws = sws_getContext(c->width, c->height, AV_PIX_FMT_RGB24, c->width, c->height, c->pix_fmt, SWS_BILINEAR,
                                   nullptr, nullptr, nullptr);
  AVFrame* f = av_frame_alloc();
  f->format = c->pix_fmt;
  f->width = c->width;
  f->height = c->height;
  bool ok = sws && av_frame_get_buffer(f, 0) == 0;
  for (int i = 0; ok && i < frames; ++i) {
    const RgbPicture picture = draw(i);
    const uint8_t* src[1] = {picture.rgb.data()};
    const int src_stride[1] = {picture.width * 3};
    // The encoder may still hold the frame sent last; this gives f a buffer of its own before it
    // is overwritten.
    ok = av_frame_make_writable(f) == 0;
    sws_scale(sws, src, src_stride, 0, c->height, f->data, f->linesize);
    f->pts = i;
    // A fixed quantiser is read from each frame.
    f->quality = c->global_quality;
    ok = ok && w.Send(c, w.video_stream, f);
  }
  av_frame_free(&f);
  sws_freeContext(sws);
  return ok && w.Send(c, w.video_stream, nullptr);
}

}  // namespace

// The order matters: both streams must exist before the header is written, packets may only follow
// the header, and the trailer completes the file. A failure after the file is opened leaves a
// partial file at path.
bool WriteAvi(const std::string& path, const std::string& codec_name, int width, int height, int frames, int fps,
              const std::function<RgbPicture(int)>& frame, int tone_hz, const VideoQuality& quality) {
  const AVCodec* codec = avcodec_find_encoder_by_name(codec_name.c_str());
  if (!codec) return false;
  AviWriter w;
  if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0) return false;
  w.video = OpenVideoEncoder(codec, width, height, fps, quality);
  if (!w.video) return false;
  w.video_stream = avformat_new_stream(w.format, nullptr);
  // Copied after the encoder is opened, since opening may fill in parameters that the stream has
  // to carry.
  avcodec_parameters_from_context(w.video_stream->codecpar, w.video);
  w.video_stream->time_base = w.video->time_base;
  if (tone_hz > 0) {
    w.audio = OpenAudioEncoder();
    if (!w.audio) return false;
    w.audio_stream = avformat_new_stream(w.format, nullptr);
    avcodec_parameters_from_context(w.audio_stream->codecpar, w.audio);
    w.audio_stream->time_base = w.audio->time_base;
  }
  if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(w.format, nullptr) < 0) return false;
  if (!WriteFrames(w, frames, frame)) return false;
  if (w.audio && !WriteTone(w, frames, fps, tone_hz)) return false;
  return av_write_trailer(w.format) == 0;
}

}  // namespace velq::media
