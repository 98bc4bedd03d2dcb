/*
 * Writes the video file through FFmpeg. open() sets up the muxer, one video and one audio encoder,
 * and writes the header; convert() fills the shared picture frame, repeat_frame() encodes it at
 * the next frame number, and add_sound() resamples the card's samples into a FIFO and encodes them
 * in codec-sized frames. finish() flushes the resampler, the FIFO and both encoders, then writes
 * the trailer. The first error is kept in problem, and every later call returns false without
 * doing anything.
 */
#include "host/video/encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/run/config/printable.h"
#include "host/run/outputs/output_file.h"
#include "host/video/yuv.h"

namespace host::video {

namespace {

struct Format {
  const char *muxer, *video_codec, *audio_codec;
  AVPixelFormat pixels;
  // 0 means the rate given to open() is used unresampled.
  int sample_rate; // 0: the card's own
};

Format format_of(VideoKind kind) {
  switch (kind) {
  case VideoKind::mp4:
    return {"mp4", "libx264", "aac", AV_PIX_FMT_YUV420P, 48000};
  case VideoKind::webm:
    return {"webm", "libvpx-vp9", "libopus", AV_PIX_FMT_YUV420P, 48000};
  default:
    // H.264 without loss, in RGB: a repeated picture costs next to nothing,
    // where an intra-only codec (FFV1) stores it whole, 60 times a second.
    return {"matroska", "libx264rgb", "flac", AV_PIX_FMT_0RGB32, 0};
  }
}

std::string av_reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

} // namespace

struct Encoder::State {
  std::string path;
  VideoKind kind = VideoKind::mkv;
  AVFormatContext *format = nullptr;
  AVCodecContext *video = nullptr, *audio = nullptr;
  AVStream *video_stream = nullptr, *audio_stream = nullptr;
  AVFrame *picture = nullptr, *sound = nullptr;
  AVPacket *packet = nullptr;
  SwrContext *resampler = nullptr;
  AVAudioFifo *fifo = nullptr;
  bool header_written = false, finished = false, failed_write = false;
  int64_t frames = 0, sound_in = 0, sound_out = 0;
  std::vector<uint8_t *> planes;
  int planes_size = 0;
  std::string problem;

  ~State() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    swr_free(&resampler);
    if (fifo)
      av_audio_fifo_free(fifo);
    if (!planes.empty())
      av_freep(&planes[0]);
    if (format) {
      if (format->pb)
        avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Keeps only the first message, so a later failure caused by the first does not hide it.
  bool fail(const std::string &what, int error) {
    if (problem.empty())
      problem = what + ": " + av_reason(error);
    return false;
  }
  // A write to the file failed: the run ends naming it.
  bool fail_write(int error) {
    failed_write = true;
    // Values in (-4096, 0) are taken as negated errno codes and named by cannot_write; others get
    // FFmpeg's own text.
    if (problem.empty())
      problem = error < 0 && error > -4096
                    ? cannot_write(path, -error)
                    : "cannot write " + printable(path) + ": " + av_reason(error);
    return false;
  }

  bool open_video(const Format &f, int width, int height) {
    const AVCodec *codec = avcodec_find_encoder_by_name(f.video_codec);
    if (!codec)
      return fail(std::string("no encoder ") + f.video_codec, AVERROR_ENCODER_NOT_FOUND);
    video = avcodec_alloc_context3(codec);
    video->width = width;
    video->height = height;
    video->time_base = {1, kFramesPerSecond};
    video->framerate = {kFramesPerSecond, 1};
    video->pix_fmt = f.pixels;
    // 0 lets libavcodec pick the number of threads.
    video->thread_count = 0;
    // 120 frames: a keyframe at least every two seconds.
    video->gop_size = 2 * kFramesPerSecond;
    AVDictionary *options = nullptr;
    if (kind == VideoKind::mkv) {
      av_dict_set(&options, "preset", "veryfast", 0);
      // qp 0 makes libx264rgb lossless.
      av_dict_set(&options, "qp", "0", 0);
    } else {
      // The colours of HD video, as players expect at this size.
      video->colorspace = AVCOL_SPC_BT709;
      video->color_primaries = AVCOL_PRI_BT709;
      video->color_trc = AVCOL_TRC_BT709;
      video->color_range = AVCOL_RANGE_MPEG;
      if (kind == VideoKind::mp4) {
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "20", 0);
        av_dict_set(&options, "profile", "high", 0);
      } else {
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "crf", "32", 0);
        // With bit_rate 0, the crf sets libvpx-vp9 to constant quality.
        video->bit_rate = 0;
      }
    }
    // Formats that want global headers need the codec setup in the container, not in the stream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
      video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int error = avcodec_open2(video, codec, &options);
    // avcodec_open2 takes out the options it used; the rest are freed here.
    av_dict_free(&options);
    if (error < 0)
      return fail(std::string("cannot start ") + f.video_codec, error);
    video_stream = avformat_new_stream(format, nullptr);
    // The muxer may replace the stream time base when the header is written; encode() rescales
    // packets to it.
    video_stream->time_base = video->time_base;
    video_stream->avg_frame_rate = video->framerate;
    avcodec_parameters_from_context(video_stream->codecpar, video);

    picture = av_frame_alloc();
    picture->format = video->pix_fmt;
    picture->width = width;
    picture->height = height;
    if ((error = av_frame_get_buffer(picture, 0)) < 0)
      return fail("no memory for a picture", error);
    return true;
  }

  bool open_audio(const Format &f, int card_rate) {
    const AVCodec *codec = avcodec_find_encoder_by_name(f.audio_codec);
    if (!codec)
      return fail(std::string("no encoder ") + f.audio_codec, AVERROR_ENCODER_NOT_FOUND);
    audio = avcodec_alloc_context3(codec);
    audio->sample_rate = f.sample_rate ? f.sample_rate : card_rate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&audio->ch_layout, &stereo);
    // The codec's first sample format unless it also takes S16, which then wins.
    audio->sample_fmt = codec->sample_fmts[0];
    for (const AVSampleFormat *s = codec->sample_fmts; *s != AV_SAMPLE_FMT_NONE; ++s)
      if (*s == AV_SAMPLE_FMT_S16)
        audio->sample_fmt = AV_SAMPLE_FMT_S16; // the card's own samples, where taken
    // Timestamps count samples at the codec's rate.
    audio->time_base = {1, audio->sample_rate};
    if (kind != VideoKind::mkv)
      audio->bit_rate = kind == VideoKind::mp4 ? 192000 : 128000;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
      audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int error = avcodec_open2(audio, codec, nullptr);
    if (error < 0)
      return fail(std::string("cannot start ") + f.audio_codec, error);
    audio_stream = avformat_new_stream(format, nullptr);
    audio_stream->time_base = audio->time_base;
    avcodec_parameters_from_context(audio_stream->codecpar, audio);

    // Converts the card's interleaved S16 stereo at its own rate to the codec's format and rate.
    error =
        swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, audio->sample_rate,
                            &stereo, AV_SAMPLE_FMT_S16, card_rate, 0, nullptr);
    if (error < 0 || (error = swr_init(resampler)) < 0)
      return fail("cannot resample the sound", error);
    // Room for 4096 samples to begin with; av_audio_fifo_write grows it as needed.
    fifo = av_audio_fifo_alloc(audio->sample_fmt, 2, 4096);
    sound = av_frame_alloc();
    return true;
  }

  // Sends `frame` (null: the end) to `codec` and writes what comes out.
  bool encode(AVCodecContext *codec, AVStream *stream, AVFrame *frame) {
    // A null frame starts the flush; after it, receive_packet runs until AVERROR_EOF.
    int error = avcodec_send_frame(codec, frame);
    if (error < 0)
      return fail("cannot encode", error);
    for (;;) {
      error = avcodec_receive_packet(codec, packet);
      // EAGAIN means the codec wants more input; EOF means the flush is complete.
      if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
        return true;
      if (error < 0)
        return fail("cannot encode", error);
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      error = av_interleaved_write_frame(format, packet);
      if (error < 0)
        return fail_write(error);
    }
  }

  // A codec that reports 0 takes frames of any size; 4096 is used then.
  int frame_size() const { return audio->frame_size > 0 ? audio->frame_size : 4096; }

  // Encodes whole frames of the codec from the FIFO; at the end the rest.
  bool drain_sound(bool all) {
    // Until the end, only whole frames are sent, as codecs with a fixed frame size need; with all,
    // the last shorter frame goes too.
    while (av_audio_fifo_size(fifo) >= (all ? 1 : frame_size())) {
      int n = std::min(av_audio_fifo_size(fifo), frame_size());
      // The encoder may still hold the previous buffer, so a new one is allocated for each frame.
      av_frame_unref(sound);
      sound->nb_samples = n;
      sound->format = audio->sample_fmt;
      sound->sample_rate = audio->sample_rate;
      av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
      int error = av_frame_get_buffer(sound, 0);
      if (error < 0)
        return fail("no memory for sound", error);
      av_audio_fifo_read(fifo, reinterpret_cast<void **>(sound->data), n);
      // pts counts samples already sent at the codec's rate.
      sound->pts = sound_out;
      sound_out += n;
      if (!encode(audio, audio_stream, sound))
        return false;
    }
    return true;
  }

  bool resample(const int16_t *frames, int count) {
    // An upper bound for count inputs plus what the resampler holds back.
    int room = swr_get_out_samples(resampler, count);
    if (room > planes_size) {
      if (!planes.empty())
        av_freep(&planes[0]);
      planes.assign(2, nullptr);
      // One block holds both planes, starting at planes[0], so freeing planes[0] frees all.
      int error = av_samples_alloc(planes.data(), nullptr, 2, room, audio->sample_fmt, 0);
      if (error < 0)
        return fail("no memory for sound", error);
      planes_size = room;
    }
    const uint8_t *in = reinterpret_cast<const uint8_t *>(frames);
    // A null input with count 0 drains what the resampler is still holding.
    int made = swr_convert(resampler, planes.data(), room, frames ? &in : nullptr, count);
    if (made < 0)
      return fail("cannot resample the sound", made);
    av_audio_fifo_write(fifo, reinterpret_cast<void **>(planes.data()), made);
    return true;
  }
};

Encoder::Encoder() : state_(std::make_unique<State>()) {}
Encoder::~Encoder() = default;

bool Encoder::open(const std::string &path, VideoKind kind, int width, int height,
                   int sample_rate) {
  State &s = *state_;
  s.path = path;
  s.kind = kind;
  Format f = format_of(kind);
  av_log_set_level(AV_LOG_QUIET);
  int error = avformat_alloc_output_context2(&s.format, nullptr, f.muxer, path.c_str());
  if (error < 0)
    return s.fail("cannot make " + path, error);
  s.packet = av_packet_alloc();
  if (!s.open_video(f, width, height) || !s.open_audio(f, sample_rate))
    return false;
  if ((error = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
    return s.fail_write(error);
  AVDictionary *options = nullptr;
  if (kind == VideoKind::mp4)
    av_dict_set(&options, "movflags", "+faststart", 0);
  error = avformat_write_header(s.format, &options);
  av_dict_free(&options);
  if (error < 0)
    return s.fail_write(error);
  s.header_written = true;
  return true;
}

bool Encoder::convert(const uint32_t *pixels, int pitch) {
  State &s = *state_;
  if (!s.problem.empty())
    return false;
  // The encoder may still reference the last picture's buffer; this gives a private copy before it
  // is overwritten.
  int error = av_frame_make_writable(s.picture);
  if (error < 0)
    return s.fail("no memory for a picture", error);
  // mp4 and webm need YUV; mkv takes the 0RGB pixels as they are, one row of width * 4 bytes at a
  // time.
  if (s.video->pix_fmt == AV_PIX_FMT_YUV420P) {
    AVFrame *p = s.picture;
    rgb_to_yuv420(
        pixels, pitch, s.video->width, s.video->height,
        {p->data[0], p->data[1], p->data[2], p->linesize[0], p->linesize[1], p->linesize[2]});
  } else {
    for (int y = 0; y < s.video->height; ++y)
      std::memcpy(s.picture->data[0] + static_cast<ptrdiff_t>(y) * s.picture->linesize[0],
                  pixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(s.video->width) * 4);
  }
  return true;
}

bool Encoder::repeat_frame() {
  State &s = *state_;
  if (!s.problem.empty())
    return false;
  // Each call is the next 1/60 s, whether or not convert() changed the picture.
  s.picture->pts = s.frames++;
  return s.encode(s.video, s.video_stream, s.picture);
}

bool Encoder::add_sound(const int16_t *frames, size_t count) {
  State &s = *state_;
  if (!s.problem.empty())
    return false;
  // Counts input frames at the card's rate, before any resampling.
  s.sound_in += static_cast<int64_t>(count);
  while (count > 0) {
    // Chunks of at most 8192 frames bound the resampler's output buffer; the FIFO is drained after
    // each chunk.
    int n = static_cast<int>(std::min<size_t>(count, 8192));
    if (!s.resample(frames, n) || !s.drain_sound(false))
      return false;
    // Two int16 values per stereo frame.
    frames += 2 * static_cast<size_t>(n);
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool Encoder::finish() {
  State &s = *state_;
  // A second call, or a file whose header was never written, changes nothing and reports whether
  // there was no problem.
  if (s.finished || !s.header_written)
    return s.problem.empty();
  s.finished = true;
  // After a failed write only the end of the file is tried: the format
  // may allow a valid file of what came before.
  if (s.problem.empty())
    s.resample(nullptr, 0) && s.drain_sound(true) && s.encode(s.video, s.video_stream, nullptr) &&
        s.encode(s.audio, s.audio_stream, nullptr);
  // The trailer and the close are tried even after a failure, and their errors are recorded only
  // if none came before.
  int error = av_write_trailer(s.format);
  if (error < 0)
    s.fail_write(error);
  error = avio_closep(&s.format->pb);
  if (error < 0)
    s.fail_write(error);
  return s.problem.empty();
}

int64_t Encoder::frames() const {
  return state_->frames;
}

int64_t Encoder::sound_frames() const {
  return state_->sound_in;
}

const std::string &Encoder::problem() const {
  return state_->problem;
}

} // namespace host::video
