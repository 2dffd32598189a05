// CD audio. A game's CD tracks are audio files in its folder,
// cd/track02.ogg and so on (two digits; wav, flac, ogg or mp3), and the
// "device" is the mixer's CD channel. A fade lowers that channel's gain in
// the steps the auxiliary volume took; the player's own volume is never
// touched.
#include <algorithm>
#include <optional>
#include <string>

#include "core/engine.h"
#include "core/fatal.h"
#include "core/wait.h"
#include "platform/files.h"
#include "sound/sound.h"
#include "sound/sound_files.h"

namespace velq {
namespace {

constexpr int32_t kHighestTrack = 99;
constexpr int32_t kNoTrackYet = 9999;  // what no track is: forces a restart

// The track files are looked up in one listing of the CD folder: counting
// the tracks tries every name of 99 tracks in four kinds, and each name
// that is not there would list the folder again.
class TrackFolder {
 public:
  TrackFolder() {
    if (auto folder = ResolvePath("cd")) listing_.emplace(*folder);
  }

  std::optional<std::string> TrackFile(int32_t track) const {
    if (!listing_ || track < 1 || track > kHighestTrack) return std::nullopt;
    const std::string base =
        "track" + std::string(1, static_cast<char>('0' + track / 10)) + static_cast<char>('0' + track % 10) + ".";
    for (const char* ext : {"wav", "flac", "ogg", "mp3"})
      if (auto path = listing_->Find(base + ext)) return path;
    return std::nullopt;
  }

  // The number of tracks: the highest track file there is.
  int32_t CountTracks() const {
    for (int32_t track = kHighestTrack; track >= 1; --track)
      if (TrackFile(track)) return track;
    return 0;
  }

 private:
  std::optional<FolderListing> listing_;
};

}  // namespace

std::optional<std::string> CdTrackFile(int32_t track) {
  const TrackFolder cd;
  const int32_t count = cd.CountTracks();
  if (count == 0) return std::nullopt;
  return cd.TrackFile(std::min(track, count));
}

namespace {

void OpenCdDevice(Engine& e) {
  if (e.sound.cd_open) CloseCdDevice(e);
  e.sound.cd_track_count = TrackFolder().CountTracks();
  if (e.sound.cd_track_count == 0)
    FatalError(e, Sjis("エラー"), Sjis("総トラック数が取得できません。恐らくCDが入っていません。"));
  e.sound.cd_open = true;
}

void StopCdDevice(Engine& e) {
  if (!e.sound.cd_open || !e.sound.cd_playing) return;
  e.sound.cd_playing = false;
  e.platform.Audio().StopTrack();
  TraceSound(e, "cd", "stop", std::to_string(e.sound.cd_sounding_track));
}

void PlayCdTrack(Engine& e, int32_t track) {
  if (!e.sound.cd_open) OpenCdDevice(e);
  if (e.sound.cd_playing) StopCdDevice(e);
  track = std::min(track, e.sound.cd_track_count);
  auto file = TrackFolder().TrackFile(track);
  if (!file || !e.platform.Audio().PlayTrack(*file))
    FatalError(e, Sjis("CD-DA再生エラー"), FormatMessage(Sjis("トラック%dのファイルを再生できません。"), track));
  e.sound.cd_playing = true;
  e.sound.cd_sounding_track = track;
  TraceSound(e, "cd", e.sound.loop_cd ? "loop" : "play", std::to_string(track));
}

// 99 steps of a hundredth of `ms` each, the gain a hundredth lower each
// step; the track stops at the end and the gain is back where it was. The
// window stays alive meanwhile (messages are handled, pictures stand still).
void FadeOutCd(Engine& e, int32_t ms) {
  e.sound.cd_track = -1;
  AudioOutput& audio = e.platform.Audio();
  TraceSound(e, "cd", "fade", std::to_string(e.sound.cd_sounding_track));
  const int32_t step_ms = ms / 100;
  for (int k = 99; k >= 1; --k) {
    const uint32_t started = e.platform.NowMs();
    audio.SetGain(AudioChannel::kCd, k / 100.0f);
    const int32_t spent = static_cast<int32_t>(e.platform.NowMs() - started);
    PauseFor(e, std::max(step_ms - spent, 1));
  }
  StopCdDevice(e);
  audio.SetGain(AudioChannel::kCd, 1.0f);
}

}  // namespace

int StopCd(Engine& e, CdStop how) {
  if (e.sound.cd_track == -1) return 1;
  if (how == CdStop::kFade && e.sound.cd_fade_time_ms > 0 && !e.shell.cd_fade_off) {
    FadeOutCd(e, e.sound.cd_fade_time_ms);
    return 1;
  }
  StopCdDevice(e);
  e.sound.cd_track = -1;
  return 1;
}

int PlayCd(Engine& e, int32_t track, int32_t loop, CdStop how) {
  if (track == 0) return StopCd(e, how);
  if (track == e.sound.cd_track && e.sound.cd_playing && e.platform.Audio().TrackPlaying()) return 1;
  StopCd(e, how);
  e.sound.cd_track = track;
  e.sound.loop_cd = loop;
  PlayCdTrack(e, track);
  return 1;
}

void CloseCdDevice(Engine& e) {
  if (!e.sound.cd_open) return;
  if (e.sound.cd_playing) StopCdDevice(e);
  e.sound.cd_open = false;
}

void CdPlayFinished(Engine& e) {
  if (!e.sound.loop_cd || e.sound.cd_track == -1) return;
  const int32_t track = e.sound.cd_track;
  e.sound.cd_track = kNoTrackYet;
  PlayCd(e, track, 1, CdStop::kAtOnce);
}

}  // namespace velq
