#include "platform/audio/sampled_track.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The containers tried, by FFmpeg's names; a track in anything else is not opened.
constexpr const char* kContainers = "asf,wav,mp3,ogg,flac,aiff,au";

constexpr AVCodecID kCodecs[] = {
    AV_CODEC_ID_WMAV1,     AV_CODEC_ID_WMAV2,     AV_CODEC_ID_MP1,       AV_CODEC_ID_MP2,       AV_CODEC_ID_MP3,
    AV_CODEC_ID_VORBIS,    AV_CODEC_ID_OPUS,      AV_CODEC_ID_FLAC,      AV_CODEC_ID_PCM_U8,    AV_CODEC_ID_PCM_S8,
    AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S24LE, AV_CODEC_ID_PCM_S24BE, AV_CODEC_ID_PCM_S32LE,
    AV_CODEC_ID_PCM_S32BE, AV_CODEC_ID_PCM_F32LE, AV_CODEC_ID_PCM_F32BE, AV_CODEC_ID_PCM_F64LE, AV_CODEC_ID_PCM_F64BE,
    AV_CODEC_ID_PCM_ALAW,  AV_CODEC_ID_PCM_MULAW, AV_CODEC_ID_ADPCM_MS,  AV_CODEC_ID_ADPCM_IMA_WAV, AV_CODEC_ID_GSM_MS,
};

constexpr int kMaxChannels = 8;
constexpr int kMinRate = 4000;
constexpr int kMaxRate = 384000;
constexpr std::size_t kMaxAllocation = std::size_t{64} << 20;
// Packets read in a row without a sound coming out before the track counts as ended.
constexpr int kMaxPacketsWithoutSound = 4096;
// Output frames one decoded frame may become; far above a real frame's (a second at the lowest rate).
constexpr int kMaxFramesPerConversion = 1 << 20;
constexpr int kReadBuffer = 16 * 1024;

void SetUpLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_QUIET);
    av_max_alloc(kMaxAllocation);
  });
}

bool AllowedCodec(AVCodecID id) { return std::find(std::begin(kCodecs), std::end(kCodecs), id) != std::end(kCodecs); }

// The track's bytes as FFmpeg's input. Demuxers seek back and read again; all reading together is held
// to a few times the track's size, after which the input ends.
struct MemoryInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  std::size_t served = 0;
  std::size_t budget = 0;

  static int Read(void* opaque, std::uint8_t* buffer, int size) {
    auto* in = static_cast<MemoryInput*>(opaque);
    if (in->at >= in->bytes.size() || in->served >= in->budget || size <= 0) return AVERROR_EOF;
    const std::size_t n = std::min({static_cast<std::size_t>(size), in->bytes.size() - in->at, in->budget - in->served});
    std::memcpy(buffer, in->bytes.data() + in->at, n);
    in->at += n;
    in->served += n;
    return static_cast<int>(n);
  }

  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(in->bytes.size());
    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: base = 0; break;
      case SEEK_CUR: base = static_cast<std::int64_t>(in->at); break;
      case SEEK_END: base = size; break;
      default: return AVERROR(EINVAL);
    }
    if (offset < -base || offset > size - base) return AVERROR(EINVAL);
    in->at = static_cast<std::size_t>(base + offset);
    return base + offset;
  }
};

class SampledDecoder final : public TrackDecoder {
 public:
  ~SampledDecoder() override {
    swr_free(&swr_);
    av_channel_layout_uninit(&swrLayout_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_ != nullptr) av_freep(&io_->buffer);
    avio_context_free(&io_);
  }

  std::string Open(std::span<const std::uint8_t> bytes) {
    input_.bytes = bytes;
    input_.budget = bytes.size() * 8 + (std::size_t{1} << 20);
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kReadBuffer));
    if (buffer == nullptr) return "no memory for the decoder";
    io_ = avio_alloc_context(buffer, kReadBuffer, 0, &input_, &MemoryInput::Read, nullptr, &MemoryInput::Seek);
    if (io_ == nullptr) {
      av_free(buffer);
      return "no memory for the decoder";
    }
    format_ = avformat_alloc_context();
    if (format_ == nullptr) return "no memory for the decoder";
    format_->pb = io_;
    format_->format_whitelist = av_strdup(kContainers);
    if (avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) return "not a sound track the player can decode";

    // The first sound stream. (FFmpeg's own choice passes over streams whose rate the container does
    // not give, as MP3 and FLAC leave it to the codec.)
    for (unsigned i = 0; i < format_->nb_streams && stream_ < 0; ++i) {
      if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) stream_ = static_cast<int>(i);
    }
    if (stream_ < 0) return "no sound in it";
    const AVCodecParameters* given = format_->streams[stream_]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(given->codec_id);
    if (!AllowedCodec(given->codec_id) || decoder == nullptr) {
      return std::string("sound coded as ") + avcodec_get_name(given->codec_id) + ", which the player does not decode";
    }
    if (std::string why = FormatProblem(given->ch_layout.nb_channels, given->sample_rate, true); !why.empty()) return why;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
    }
    codec_ = avcodec_alloc_context3(decoder);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) return "no memory for the decoder";
    codec_->thread_count = 1;
    if (avcodec_parameters_to_context(codec_, given) < 0 || avcodec_open2(codec_, decoder, nullptr) < 0) {
      return std::string("damaged ") + avcodec_get_name(given->codec_id) + " sound";
    }
    if (!Fill()) return problem_.empty() ? "no sound decodes from it" : problem_;
    return {};
  }

  std::size_t Read(std::span<float> stereo) override {
    const std::size_t frames = stereo.size() / 2;
    std::size_t written = 0;
    while (written < frames) {
      if (pendingAt_ == pending_.size() && !Fill()) break;
      const std::size_t take = std::min(frames - written, (pending_.size() - pendingAt_) / 2);
      std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_), take * 2,
                  stereo.begin() + static_cast<std::ptrdiff_t>(written * 2));
      pendingAt_ += take * 2;
      written += take;
    }
    return written;
  }

 private:
  // Empty when the player takes a stream of this many channels at this rate; a rate of 0 is what a
  // container says when only the codec knows it.
  static std::string FormatProblem(int channels, int rate, bool rateMayBeUnknown) {
    if (channels < 0 || channels > kMaxChannels) return "sound of " + std::to_string(channels) + " channels";
    if (rate == 0 && rateMayBeUnknown) return {};
    if (rate < kMinRate || rate > kMaxRate) return "sound at " + std::to_string(rate) + " Hz";
    return {};
  }

  // Decodes until there is sound in `pending_`; false at the end of the track.
  bool Fill() {
    pending_.clear();
    pendingAt_ = 0;
    if (ended_) return false;
    for (int packets = 0; packets < kMaxPacketsWithoutSound;) {
      const int received = avcodec_receive_frame(codec_, frame_);
      if (received == 0) {
        const bool converted = Convert(frame_);
        av_frame_unref(frame_);
        if (!converted) break;
        if (!pending_.empty()) return true;
        continue;
      }
      if (received != AVERROR(EAGAIN) || flushed_) {
        Append(nullptr, 0);  // what the resampler still holds
        ended_ = true;
        return !pending_.empty();
      }
      if (av_read_frame(format_, packet_) < 0) {
        avcodec_send_packet(codec_, nullptr);  // the decoder gives out what it holds, then ends
        flushed_ = true;
        continue;
      }
      ++packets;
      // A packet that does not decode is passed over; the next one may.
      if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
      av_packet_unref(packet_);
    }
    ended_ = true;
    return false;
  }

  // Resamples a decoded frame into `pending_`; false when its format is one the player refuses.
  bool Convert(const AVFrame* frame) {
    const int channels = frame->ch_layout.nb_channels;
    if (channels < 1 || frame->nb_samples < 0) return false;
    if (std::string why = FormatProblem(channels, frame->sample_rate, false); !why.empty()) {
      problem_ = why;
      return false;
    }
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&layout, channels);
    } else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0) {
      return false;
    }
    if (swr_ == nullptr || swrRate_ != frame->sample_rate || swrFormat_ != frame->format ||
        av_channel_layout_compare(&swrLayout_, &layout) != 0) {
      swr_free(&swr_);
      av_channel_layout_uninit(&swrLayout_);
      swrLayout_ = layout;
      swrRate_ = frame->sample_rate;
      swrFormat_ = frame->format;
      // One channel stays one (and is sent to both sides as it is); more are mixed down to two.
      outChannels_ = channels == 1 ? 1 : 2;
      AVChannelLayout out{};
      av_channel_layout_default(&out, outChannels_);
      const int made = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, kOutputRate, &swrLayout_,
                                           static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&out);
      if (made < 0 || swr_init(swr_) < 0) {
        swr_free(&swr_);
        return false;
      }
    } else {
      av_channel_layout_uninit(&layout);
    }
    return Append(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
  }

  // Runs `count` input frames (none: the resampler's tail) through the resampler into `pending_`.
  bool Append(const std::uint8_t** input, int count) {
    if (swr_ == nullptr) return true;
    const int room = swr_get_out_samples(swr_, count);
    if (room < 0 || room > kMaxFramesPerConversion) return false;
    if (room == 0) return true;
    converted_.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(outChannels_));
    auto* out = reinterpret_cast<std::uint8_t*>(converted_.data());
    const int made = swr_convert(swr_, &out, room, input, count);
    if (made < 0) return false;
    const auto frames = static_cast<std::size_t>(made);
    const std::size_t start = pending_.size();
    pending_.resize(start + frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
      const float left = converted_[i * static_cast<std::size_t>(outChannels_)];
      pending_[start + i * 2] = left;
      pending_[start + i * 2 + 1] = outChannels_ == 1 ? left : converted_[i * 2 + 1];
    }
    return true;
  }

  MemoryInput input_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  bool flushed_ = false;  // the input has ended and the decoder was told so
  bool ended_ = false;    // nothing more comes out
  std::string problem_;   // why the last frame was refused, if it was

  SwrContext* swr_ = nullptr;
  AVChannelLayout swrLayout_{};
  int swrRate_ = 0;
  int swrFormat_ = -1;
  int outChannels_ = 2;
  std::vector<float> converted_;

  std::vector<float> pending_;  // decoded stereo frames not yet read
  std::size_t pendingAt_ = 0;
};

}  // namespace

std::unique_ptr<TrackDecoder> OpenSampledTrack(std::span<const std::uint8_t> bytes, std::string* why) {
  SetUpLibraries();
  auto decoder = std::make_unique<SampledDecoder>();
  if (std::string problem = decoder->Open(bytes); !problem.empty()) {
    if (why) *why = problem;
    return nullptr;
  }
  return decoder;
}
