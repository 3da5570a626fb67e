/*
 * Keeps the playback state of one emitter as plain data that AudioSystem reads and advances in its
 * late update. Play and PlayOneShot check that the source is enabled and the clip is not empty,
 * register with the world's AudioSystem, record what should sound and count it through NotePlay.
 * Starting a sound makes no device call: the voices catch up at the next late update. On the way
 * out, the source must leave the system before its state is cleared.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace cc {

CC_REGISTER_COMPONENT(AudioSource, cc::Component) {
  t.Field("clipName", &AudioSource::clipName);
  t.Field("volume", &AudioSource::volume);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("loop", &AudioSource::loop);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Field("spatialBlend", &AudioSource::spatialBlend);
  t.Field("minDistance", &AudioSource::minDistance);
  t.Field("maxDistance", &AudioSource::maxDistance);
  t.Field("group", &AudioSource::group);
  // Read-only views for tools; writing them changes nothing.
  t.Property<bool>("isPlaying", [](const AudioSource& s) { return s.IsPlaying(); }, [](AudioSource&, const bool&) {});
  t.Property<int>("oneShotCount", [](const AudioSource& s) { return s.OneShotCount(); }, [](AudioSource&, const int&) {});
  t.Property<std::string>("lastOneShot", [](const AudioSource& s) { return s.LastOneShot(); },
                          [](AudioSource&, const std::string&) {});
}

AudioSource::~AudioSource() {
  if (mSystem) mSystem->Unregister(*this);
}

bool AudioSource::CanPlay() const { return IsActiveAndEnabled(); }

AudioSystem* AudioSource::EnsureRegistered() {
  // Play can be called before OnEnable has run, so registration happens on demand; Register is
  // what sets mSystem.
  if (!mSystem) GetWorld().GetSystem<AudioSystem>().Register(*this);
  return mSystem;
}

float AudioSource::ClampedPitch() const { return std::clamp(pitch, 0.05f, 4.0f); }

const AudioClip* AudioSource::Clip() const {
  // Looks the clip up only when clipName differs from the name last resolved, so the check Advance
  // makes each frame costs one string comparison. Both names start empty, which matches the
  // initial null.
  if (clipName != mResolvedName) {
    mResolvedName = clipName;
    mResolved = AudioClips::Get(clipName);
  }
  return mResolved;
}

void AudioSource::SetClip(const AudioClip* clip) { SetClip(clip ? clip->name : std::string()); }

void AudioSource::SetClip(std::string name) {
  clipName = std::move(name);
  // A playing main clip notices the change at the next advance and stops.
}

void AudioSource::Play() {
  if (!CanPlay()) return;
  const AudioClip* clip = Clip();
  if (!clip || clip->Empty()) return;
  AudioSystem* system = EnsureRegistered();
  mState = State::Playing;
  mTime = 0.0;
  mPlayingClip = clip;
  // A new number makes SyncVoices restart the voice even when the same clip is already playing.
  ++mGeneration;
  mFresh = true;
  if (system) system->NotePlay(*clip);
}

void AudioSource::Stop() {
  mState = State::Stopped;
  mTime = 0.0;
  mPlayingClip = nullptr;
}

void AudioSource::Pause() {
  if (mState == State::Playing) mState = State::Paused;
}

void AudioSource::UnPause() {
  if (mState == State::Paused) mState = State::Playing;
}

void AudioSource::PlayOneShot(std::string_view clip, float volumeScale) { PlayOneShot(AudioClips::Get(clip), volumeScale); }

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
  if (!clip || clip->Empty() || !CanPlay()) return;
  AudioSystem* system = EnsureRegistered();
  OneShot shot;
  shot.clip = clip;
  shot.volumeScale = std::clamp(volumeScale, 0.0f, 1.0f);
  mOneShots.push_back(shot);
  ++mOneShotCount;
  mLastOneShot = clip->name;
  if (system) system->NotePlay(*clip);
}

void AudioSource::OnEnable() {
  EnsureRegistered();
  // A Play made before this callback is kept: a second call would rewind it and count it twice.
  if (playOnAwake && mState != State::Playing) Play();
}

void AudioSource::OnDisable() {
  // Unregister finds the one-shot voices through mOneShots, so clearing that list first would lose
  // their handles.
  if (mSystem) mSystem->Unregister(*this);  // frees the device voices first
  Stop();
  mOneShots.clear();
}

}  // namespace cc
