#pragma once
/// The audio service of a world (world.GetSystem<AudioSystem>()): advances every audio source by
/// time, follows the active listener, and plays through an OpenAL device when one can be opened.
/// Without a device (headless runs, no sound hardware) everything behaves the same, silently.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"

namespace cc {

class AudioListener;
class AudioSource;
struct AudioClip;

/// Volume groups a source belongs to (AudioSource::group); each has a process-wide volume.
enum class AudioGroup { Effects = 0, Music = 1 };

/// Tunables of the audio service.
struct AudioSettings {
  float masterVolume = 1.0f;          ///< Gain applied to every sound, 0..1.
  int maxVoices = 64;                 ///< Device voices at most; sounds beyond them play silently.
  bool muteWithoutListener = false;   ///< When no listener is active: silence (true) or keep the last pose.
};

class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// Headless runs open no device. Set before the first AudioSystem of the process is created
  /// (systems created later follow the new value). ALSOFT_DRIVERS=null in the environment gives
  /// OpenAL's silent backend instead.
  static void SetHeadless(bool headless);
  static bool Headless();
  /// Nothing can be heard: a headless run, or the last audio system made could open no device.
  static bool Deaf();

  /// True when sounds go to an OpenAL device (possibly its silent "null" backend).
  bool HasDevice() const { return mDevice != nullptr; }
  /// Name of the opened device; empty without one.
  const std::string& DeviceName() const { return mDeviceName; }

  AudioSettings& Settings() { return mSettings; }

  /// Volume of a group, 0..1 (1 at start), for every world of the process; applied to the group's
  /// sources from the next frame on. Values outside 0..1 are clamped; main thread only.
  static void SetGroupVolume(AudioGroup group, float volume);
  static float GroupVolume(AudioGroup group);
  /// The group volume that applies to a source's `group` value (unknown groups count as effects).
  static float GroupVolumeOf(int group);

  /// The listener sounds are heard from; null when none is active.
  AudioListener* ActiveListener() const;
  /// World pose sounds are heard from: the active listener's, else the last one's (origin at first).
  Vec3 ListenerPosition() const { return mListenerPosition; }

  /// Gain a source's main clip is heard with at the listener, 0..1: volume, group volume, master volume and, for
  /// 3D sources, inverse-distance attenuation clamped to [minDistance, maxDistance] (as the device
  /// applies it). Does not look at whether the source is playing.
  float EffectiveGain(const AudioSource& source) const;

  /// Starts of clips (Play and PlayOneShot) in this world so far, by clip name / in total. For tests
  /// that check a sound was made even though its object removed itself since.
  int PlayCount(std::string_view clipName) const;
  int TotalPlays() const { return mTotalPlays; }
  const std::map<std::string, int, std::less<>>& PlayCounts() const { return mPlayCounts; }
  /// Device voices in use.
  int ActiveVoices() const { return mVoicesInUse; }

  /// Frame step: listener pose, then every source advanced by the frame's real time.
  void OnLateUpdate(World& world) override;
  int Order() const override { return 100; }

  // For AudioSource and AudioListener.
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void RegisterListener(AudioListener& listener);
  void UnregisterListener(AudioListener& listener);
  void NotePlay(const AudioClip& clip);

 private:
  bool Bind() const;
  unsigned AcquireVoice();
  void ReleaseVoice(unsigned& voice);
  unsigned BufferFor(const AudioClip& clip);
  void StopVoices(AudioSource& source);
  void SyncListener();
  void Advance(AudioSource& source, double seconds);
  void SyncVoices(AudioSource& source);
  void ConfigureVoice(unsigned voice, const AudioSource& source, float gain);

  World& mWorld;
  AudioSettings mSettings;
  std::vector<AudioSource*> mSources;
  std::vector<AudioListener*> mListeners;  // enabled listeners, most recently enabled last
  Vec3 mListenerPosition{0.0f};
  Quat mListenerRotation{1.0f, 0.0f, 0.0f, 0.0f};

  std::map<std::string, int, std::less<>> mPlayCounts;
  int mTotalPlays = 0;

  // OpenAL objects (opaque here so the header needs no OpenAL).
  void* mDevice = nullptr;
  void* mContext = nullptr;
  std::string mDeviceName;
  std::vector<unsigned> mFreeVoices;
  int mVoicesCreated = 0;
  int mVoicesInUse = 0;
  struct Buffer {
    unsigned id = 0;
    int revision = 0;
  };
  std::map<const AudioClip*, Buffer> mBuffers;
  std::vector<unsigned> mRetiredBuffers;
};

}  // namespace cc
