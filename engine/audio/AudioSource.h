#pragma once
/// A sound emitter on a scene object: one main clip (Play/Stop/Pause, optionally looping) plus
/// fire-and-forget one-shots. Its state is kept here and advanced by time every frame, so it behaves
/// the same with or without an audio device.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace cc {

class AudioSystem;

class AudioSource : public Component {
 public:
  // Reflected fields, as content writes them.
  std::string clipName;        ///< Name of the main clip (see AudioClips); empty for none.
  float volume = 1.0f;         ///< Gain, 0..1; read every frame, so it may be changed while playing.
  float pitch = 1.0f;          ///< Playback rate; clamped to [0.05, 4].
  bool loop = false;           ///< The main clip repeats until stopped.
  bool playOnAwake = true;     ///< Plays the main clip whenever the source becomes active and enabled.
  float spatialBlend = 0.0f;   ///< 0 = 2D (heard the same everywhere), 1 = 3D; 0.5 and above is positional.
  float minDistance = 1.0f;    ///< Metres within which a 3D sound is at full volume, > 0.
  float maxDistance = 500.0f;  ///< Metres beyond which a 3D sound gets no quieter, >= minDistance.
  int group = 0;               ///< Volume group (AudioGroup): 0 effects, 1 music; others count as effects.

  AudioSource() = default;
  ~AudioSource() override;

  /// Plays the main clip from its start (restarting it when playing). Ignored while the source is
  /// disabled or its object inactive, or when it has no clip. Safe from any callback.
  void Play();
  /// Stops the main clip and rewinds it; one-shots go on.
  void Stop();
  /// Holds the main clip where it is; UnPause (or Play, from the start) goes on.
  void Pause();
  void UnPause();
  /// Plays a clip once over whatever else is playing, at volume * volumeScale (volumeScale 0..1).
  /// Counted (OneShotCount, LastOneShot) when it plays; ignored like Play on a disabled source or
  /// for an unknown clip.
  void PlayOneShot(std::string_view clip, float volumeScale = 1.0f);
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);

  /// True while the main clip plays (not paused, not finished); one-shots do not count.
  bool IsPlaying() const { return mState == State::Playing; }
  bool IsPaused() const { return mState == State::Paused; }
  /// Seconds into the main clip, [0, length).
  float PlaybackTime() const { return float(mTime); }
  /// One-shots still sounding.
  int ActiveOneShots() const { return int(mOneShots.size()); }

  /// Sets the main clip (by pointer or name); a playing main clip stops when its clip changes.
  void SetClip(const AudioClip* clip);
  void SetClip(std::string name);
  /// The main clip resolved from clipName; null when empty or unknown.
  const AudioClip* Clip() const;

  /// Test and tool counters: one-shots played by this source, and the name of the last one.
  int OneShotCount() const { return mOneShotCount; }
  const std::string& LastOneShot() const { return mLastOneShot; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  enum class State { Stopped, Playing, Paused };
  struct OneShot {
    const AudioClip* clip = nullptr;
    float volumeScale = 1.0f;
    double time = 0.0;     // seconds played
    bool fresh = true;     // started this frame: not advanced until the next
    bool tried = false;    // the backend has tried to give it a voice
    unsigned voice = 0;    // backend voice, 0 for none
  };

  bool CanPlay() const;
  AudioSystem* EnsureRegistered();
  float ClampedPitch() const;

  State mState = State::Stopped;
  double mTime = 0.0;
  const AudioClip* mPlayingClip = nullptr;  // clip the main voice was started with
  int mGeneration = 0;                      // counts Play calls
  bool mFresh = false;                      // Play happened this frame
  std::vector<OneShot> mOneShots;
  int mOneShotCount = 0;
  std::string mLastOneShot;

  mutable std::string mResolvedName;
  mutable const AudioClip* mResolved = nullptr;

  // Backend state, managed by AudioSystem.
  AudioSystem* mSystem = nullptr;
  unsigned mVoice = 0;
  int mVoiceGeneration = -1;
  bool mVoicePaused = false;
};

}  // namespace cc
