/*
 * Makes OpenAL voices follow the state kept in the registered AudioSources, once per frame.
 * OnLateUpdate places the listener, then for each usable source Advance moves its clock and
 * SyncVoices brings the device into line. Playback progress is never read back from OpenAL, so
 * timing is the same without a device. Voices come from a capped pool and are reused; sample
 * buffers are made per clip when first needed. The library pointers, flags and group volumes are
 * shared by the whole process. A voice handle of 0 means none, which lets the release paths run
 * with no device open.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/DriverCommands.h"

namespace cc {
namespace {

bool gHeadless = false;
bool gNoDevice = false;  // the last audio system made opened no device

// The audio library (and the sound servers and codecs it pulls in) is opened when a device is
// wanted, not when the program loads: headless runs and tools never pay for resolving its symbols.
#define CC_AL_FUNCTIONS    \
  X(alBufferData)          \
  X(alDeleteBuffers)       \
  X(alDeleteSources)       \
  X(alDistanceModel)       \
  X(alDopplerFactor)       \
  X(alGenBuffers)          \
  X(alGenSources)          \
  X(alGetError)            \
  X(alListener3f)          \
  X(alListenerf)           \
  X(alListenerfv)          \
  X(alSource3f)            \
  X(alSourcePause)         \
  X(alSourcePlay)          \
  X(alSourceStop)          \
  X(alSourcef)             \
  X(alSourcei)             \
  X(alcCloseDevice)        \
  X(alcCreateContext)      \
  X(alcDestroyContext)     \
  X(alcGetCurrentContext)  \
  X(alcGetString)          \
  X(alcMakeContextCurrent) \
  X(alcOpenDevice)
// One pointer per listed function, named like the function. decltype only uses the header's
// declaration, so nothing here makes the program link against the library.
struct AlLibrary {
#define X(name) decltype(&::name) name = nullptr;
  CC_AL_FUNCTIONS
#undef X
};
AlLibrary gAl;

bool OpenAlLibrary() {
#ifdef __EMSCRIPTEN__
  // The web build links emscripten's own OpenAL (Web Audio): there is no library to open.
  static const bool loaded = [] {
#define X(name) gAl.name = &::name;
    CC_AL_FUNCTIONS
#undef X
    return true;
  }();
  return loaded;
#else
  // The static runs this once per process, and a failure is remembered as well: later systems get
  // the same answer without another attempt. The handle is never closed, because gAl keeps
  // pointing into the library.
  static const bool loaded = [] {
    void* so = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!so) return false;
    AlLibrary lib;
    bool all = true;
#define X(name)                                                     \
  lib.name = reinterpret_cast<decltype(&::name)>(dlsym(so, #name)); \
  all = all && lib.name != nullptr;
    // Loads into a local table first, so gAl is either complete or entirely null; one missing
    // symbol counts as no library.
    CC_AL_FUNCTIONS
#undef X
    if (all) gAl = lib;
    return all;
  }();
  return loaded;
#endif
}
float gGroupVolume[2] = {1.0f, 1.0f};

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

// Our world is left-handed (+Z forward); OpenAL's is right-handed, so Z flips.
Vec3 ToAl(const Vec3& v) { return {v.x, v.y, -v.z}; }

bool Spatial(const AudioSource& s) { return s.spatialBlend >= 0.5f; }

// The driver's `audio` command: what the audio service has played, for tests that check a sound was
// made (its object may have removed itself since). Registered here so every program with audio has it.
// `audio` -> {"device": bool, "listener": object id or null, "voices": n, "plays": {clip: count}}
[[maybe_unused]] const bool kAudioCommand = RegisterDriverCommand("audio", [](DriverContext& ctx, const DriverArgs&) {
  AudioSystem& audio = ctx.GetWorld().GetSystem<AudioSystem>();
  nlohmann::json plays = nlohmann::json::object();
  for (const auto& [name, count] : audio.PlayCounts()) plays[name] = count;
  const AudioListener* listener = audio.ActiveListener();
  return nlohmann::json{{"device", audio.HasDevice()},
                        {"listener", listener ? nlohmann::json(listener->Object().Id().Packed()) : nlohmann::json(nullptr)},
                        {"voices", audio.ActiveVoices()},
                        {"plays", plays}};
});


}  // namespace

// The constructor reads this flag to decide whether to open a device, so it has to be set before
// the system is made.
void AudioSystem::SetHeadless(bool headless) { gHeadless = headless; }

void AudioSystem::SetGroupVolume(AudioGroup group, float volume) {
  // NaN would pass through std::clamp unchanged and spoil every gain multiplied by it, so any
  // non-finite volume becomes 1.
  const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  gGroupVolume[group == AudioGroup::Music ? 1 : 0] = v;
}
float AudioSystem::GroupVolume(AudioGroup group) { return gGroupVolume[group == AudioGroup::Music ? 1 : 0]; }
// Takes the raw number from AudioSource::group; whatever is not Music, such as 7 or -1, uses the
// effects volume.
float AudioSystem::GroupVolumeOf(int group) { return gGroupVolume[group == int(AudioGroup::Music) ? 1 : 0]; }
bool AudioSystem::Headless() { return gHeadless; }
bool AudioSystem::Deaf() { return gHeadless || gNoDevice; }

AudioSystem::AudioSystem(World& world) : mWorld(world) {
  if (gHeadless) return;
  // Set first so that each early return below leaves Deaf() true.
  gNoDevice = true;  // until the device below is open
  if (!OpenAlLibrary()) {
    LogWarning("the audio library could not be opened; sounds stay silent");
    return;
  }
  ALCdevice* device = gAl.alcOpenDevice(nullptr);
  if (!device) {
    LogWarning("no audio device could be opened; sounds stay silent");
    return;
  }
  ALCcontext* context = gAl.alcCreateContext(device, nullptr);
  if (!context || gAl.alcMakeContextCurrent(context) != ALC_TRUE) {
    LogWarning("the audio device could not be set up; sounds stay silent");
    if (context) gAl.alcDestroyContext(context);
    gAl.alcCloseDevice(device);
    return;
  }
  mDevice = device;
  mContext = context;
  gNoDevice = false;
  if (const ALCchar* name = gAl.alcGetString(device, ALC_DEVICE_SPECIFIER)) mDeviceName = name;
  // This model and the rolloff of 1 set in ConfigureVoice give the falloff that EffectiveGain
  // computes by hand; change them together.
  gAl.alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  gAl.alDopplerFactor(0.0f);
}

AudioSystem::~AudioSystem() {
  // StopVoices puts every voice in use back into mFreeVoices, so the loop over that list further
  // down deletes them all. Clearing mSystem keeps sources that outlive this system from calling
  // into it from their destructors.
  for (AudioSource* s : mSources) {
    StopVoices(*s);
    s->mSystem = nullptr;
  }
  mSources.clear();
  for (AudioListener* l : mListeners) l->mSystem = nullptr;
  mListeners.clear();
  if (!mDevice) return;
  Bind();
  for (unsigned v : mFreeVoices) {
    ALuint id = v;
    gAl.alDeleteSources(1, &id);
  }
  mFreeVoices.clear();
  // Buffers go after the voices, since OpenAL refuses to delete a buffer that is still attached to
  // a source.
  for (auto& [clip, buffer] : mBuffers) {
    ALuint id = buffer.id;
    gAl.alDeleteBuffers(1, &id);
  }
  for (unsigned b : mRetiredBuffers) {
    ALuint id = b;
    gAl.alDeleteBuffers(1, &id);
  }
  // A context must not be current when it is destroyed, but one made current by another system is
  // left alone.
  if (gAl.alcGetCurrentContext() == Ctx(mContext)) gAl.alcMakeContextCurrent(nullptr);
  gAl.alcDestroyContext(Ctx(mContext));
  gAl.alcCloseDevice(Dev(mDevice));
}

// The current context is global to the process and another AudioSystem may have switched it, so
// this runs before a batch of OpenAL calls. False means there is no device and those calls must be
// skipped.
bool AudioSystem::Bind() const {
  if (!mContext) return false;
  if (gAl.alcGetCurrentContext() != Ctx(mContext)) gAl.alcMakeContextCurrent(Ctx(mContext));
  return true;
}

// ---- registration ----

void AudioSystem::Register(AudioSource& source) {
  if (source.mSystem == this) return;
  // A source belongs to one system at a time. Its voice handles mean something only to the system
  // that made them, so the old one releases them first.
  if (source.mSystem) source.mSystem->Unregister(source);
  mSources.push_back(&source);
  source.mSystem = this;
}

void AudioSystem::Unregister(AudioSource& source) {
  if (source.mSystem != this) return;
  StopVoices(source);
  std::erase(mSources, &source);
  source.mSystem = nullptr;
}

void AudioSystem::RegisterListener(AudioListener& listener) {
  // Erasing first avoids duplicates and moves a listener that registers again to the back, where
  // ActiveListener starts looking. With A then B registered, B wins; registering A again gives B,
  // A and A wins.
  std::erase(mListeners, &listener);
  mListeners.push_back(&listener);
  listener.mSystem = this;
}

void AudioSystem::UnregisterListener(AudioListener& listener) {
  std::erase(mListeners, &listener);
  if (listener.mSystem == this) listener.mSystem = nullptr;
}

AudioListener* AudioSystem::ActiveListener() const {
  for (auto it = mListeners.rbegin(); it != mListeners.rend(); ++it) {
    if ((*it)->IsActiveAndEnabled()) return *it;
  }
  return nullptr;
}

void AudioSystem::NotePlay(const AudioClip& clip) {
  ++mPlayCounts[clip.name];
  ++mTotalPlays;
}

int AudioSystem::PlayCount(std::string_view clipName) const {
  auto it = mPlayCounts.find(clipName);
  return it == mPlayCounts.end() ? 0 : it->second;
}

// Computes the loudness a listener would get, without asking the device. With volume 0.5, other
// volumes at 1, minDistance 2 and the listener 8 m away, it gives 0.5 * 2 / 8 = 0.125. The
// listener position is the one stored by the last SyncListener.
float AudioSystem::EffectiveGain(const AudioSource& source) const {
  if (mSettings.muteWithoutListener && !ActiveListener()) return 0.0f;
  float gain = std::clamp(source.volume, 0.0f, 1.0f) * GroupVolumeOf(source.group) *
               std::clamp(mSettings.masterVolume, 0.0f, 1.0f);
  if (!Spatial(source) || !source.Object().ActiveInHierarchy()) return gain;
  const float ref = std::max(source.minDistance, 1e-3f);
  // Keeps far at or above ref, as std::clamp requires; ref itself is never 0, so the division
  // below is defined.
  const float far = std::max(source.maxDistance, ref);
  const float d = std::clamp(Distance(source.GetTransform().Position(), mListenerPosition), ref, far);
  return gain * ref / (ref + (d - ref));
}

// ---- frame ----

void AudioSystem::OnLateUpdate(World& /*world*/) {
  const bool device = Bind();
  SyncListener();
  const double seconds = Time::unscaledDeltaTime;
  std::vector<AudioSource*> gone;
  // Advancing never calls game code, so the list cannot change during the walk.
  for (AudioSource* s : mSources) {
    if (!s->IsActiveAndEnabled()) {
      gone.push_back(s);  // deactivated before it ever started, so it got no OnDisable
      continue;
    }
    Advance(*s, seconds);
    if (device) SyncVoices(*s);
  }
  // Unregister erases from mSources, which would break the walk above, so it waits until here. It
  // also has to come before the one-shots are cleared, because it releases their voices.
  for (AudioSource* s : gone) {
    Unregister(*s);
    s->Stop();
    s->mOneShots.clear();
  }
}

void AudioSystem::SyncListener() {
  // Done even without a device, as EffectiveGain needs the position. With no active listener the
  // last pose stays in use.
  if (AudioListener* l = ActiveListener()) {
    mListenerPosition = l->GetTransform().Position();
    mListenerRotation = l->GetTransform().Rotation();
  }
  if (!mContext) return;
  const bool muted = mSettings.muteWithoutListener && !ActiveListener();
  const Vec3 p = ToAl(mListenerPosition);
  const Vec3 f = ToAl(mListenerRotation * Vectors::Forward);
  const Vec3 u = ToAl(mListenerRotation * Vectors::Up);
  const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
  gAl.alListener3f(AL_POSITION, p.x, p.y, p.z);
  gAl.alListenerfv(AL_ORIENTATION, orientation);
  // The master volume is applied here for all voices at once, which is why SyncVoices leaves it
  // out of its own gain.
  gAl.alListenerf(AL_GAIN, muted ? 0.0f : std::clamp(mSettings.masterVolume, 0.0f, 1.0f));
}

void AudioSystem::Advance(AudioSource& s, double seconds) {
  const double rate = s.ClampedPitch();
  // Clips are compared by address, so a changed clipName stops the sound, while a clip whose
  // samples were replaced in place plays on.
  if (s.mState != AudioSource::State::Stopped && s.Clip() != s.mPlayingClip) s.Stop();
  if (s.mState == AudioSource::State::Playing) {
    // The frame in which Play was called adds no time, so the sound starts at 0 rather than one
    // frame in.
    if (s.mFresh) {
      s.mFresh = false;
    } else {
      s.mTime += seconds * rate;
      const double length = s.mPlayingClip->Length();
      if (s.mTime >= length) {
        // Keeps the overshoot so that loops do not drift: at 1.99 s of a 2 s clip, a step of 0.03
        // gives 2.02 and wraps to 0.02. The length check keeps fmod from dividing by 0.
        if (s.loop && length > 0.0) s.mTime = std::fmod(s.mTime, length);
        else s.Stop();
      }
    }
  }
  for (auto& shot : s.mOneShots) {
    if (shot.fresh) shot.fresh = false;
    else shot.time += seconds * rate;
  }
  // A one-shot ends by its own clock, whether or not it ever got a voice. Its voice must go back
  // to the pool before the entry is erased.
  for (auto it = s.mOneShots.begin(); it != s.mOneShots.end();) {
    if (it->time >= it->clip->Length()) {
      ReleaseVoice(it->voice);
      it = s.mOneShots.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- device voices ----

unsigned AudioSystem::AcquireVoice() {
  if (!mContext) return 0;
  unsigned voice = 0;
  if (!mFreeVoices.empty()) {
    voice = mFreeVoices.back();
    mFreeVoices.pop_back();
  } else if (mVoicesCreated < mSettings.maxVoices) {
    // Clears any earlier error, so the check below is about alGenSources alone.
    gAl.alGetError();
    ALuint id = 0;
    gAl.alGenSources(1, &id);
    if (gAl.alGetError() != AL_NO_ERROR || id == 0) return 0;
    ++mVoicesCreated;
    voice = id;
  } else {
    return 0;
  }
  ++mVoicesInUse;
  return voice;
}

// Takes the handle by reference and sets it to 0, so releasing twice cannot put the same voice in
// the pool twice. Detaching the buffer leaves the voice empty for its next user.
void AudioSystem::ReleaseVoice(unsigned& voice) {
  if (!voice) return;
  if (Bind()) {
    gAl.alSourceStop(voice);
    gAl.alSourcei(voice, AL_BUFFER, 0);
  }
  mFreeVoices.push_back(voice);
  --mVoicesInUse;
  voice = 0;
}

void AudioSystem::StopVoices(AudioSource& s) {
  ReleaseVoice(s.mVoice);
  s.mVoiceGeneration = -1;
  s.mVoicePaused = false;
  for (auto& shot : s.mOneShots) ReleaseVoice(shot.voice);
}

// Converts a clip to 16-bit on first use and again when its revision has changed. This is asked
// only when a voice starts, so a voice already playing keeps its old buffer. A result of 0 means
// failure, and attaching 0 leaves the voice without sound.
unsigned AudioSystem::BufferFor(const AudioClip& clip) {
  Buffer& b = mBuffers[&clip];
  if (b.id && b.revision == clip.revision) return b.id;
  // A replaced clip gets a new buffer; the old one may still be attached to a voice.
  if (b.id) mRetiredBuffers.push_back(b.id);
  std::vector<int16_t> pcm(clip.samples.size());
  for (size_t i = 0; i < pcm.size(); ++i) {
    const float v = std::isfinite(clip.samples[i]) ? std::clamp(clip.samples[i], -1.0f, 1.0f) : 0.0f;
    // Scaling by 32767 keeps both ends within int16_t: 1 gives 32767, -1 gives -32767 and 0.5
    // rounds to 16384.
    pcm[i] = int16_t(std::lround(v * 32767.0f));
  }
  gAl.alGetError();
  ALuint id = 0;
  gAl.alGenBuffers(1, &id);
  if (gAl.alGetError() != AL_NO_ERROR) return 0;
  gAl.alBufferData(id, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), clip.sampleRate);
  if (gAl.alGetError() != AL_NO_ERROR) {
    gAl.alDeleteBuffers(1, &id);
    return 0;
  }
  b.id = id;
  b.revision = clip.revision;
  return id;
}

void AudioSystem::ConfigureVoice(unsigned voice, const AudioSource& s, float gain) {
  gAl.alSourcef(voice, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
  gAl.alSourcef(voice, AL_PITCH, s.ClampedPitch());
  // Voices are reused between sources, so each branch sets the relative flag, position and rolloff
  // again. A 2D sound sits at the listener's own position with no rolloff, so distance does not
  // affect it.
  if (Spatial(s)) {
    const Vec3 p = ToAl(s.GetTransform().Position());
    const float ref = std::max(s.minDistance, 1e-3f);
    gAl.alSourcei(voice, AL_SOURCE_RELATIVE, AL_FALSE);
    gAl.alSource3f(voice, AL_POSITION, p.x, p.y, p.z);
    gAl.alSourcef(voice, AL_REFERENCE_DISTANCE, ref);
    gAl.alSourcef(voice, AL_MAX_DISTANCE, std::max(s.maxDistance, ref));
    gAl.alSourcef(voice, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    gAl.alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
    gAl.alSource3f(voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
    gAl.alSourcef(voice, AL_ROLLOFF_FACTOR, 0.0f);
  }
}

void AudioSystem::SyncVoices(AudioSource& s) {
  const float volume = std::clamp(s.volume, 0.0f, 1.0f) * GroupVolumeOf(s.group);
  if (s.mState == AudioSource::State::Stopped) {
    ReleaseVoice(s.mVoice);
    s.mVoiceGeneration = -1;
  } else {
    // The main clip asks for a voice again each frame until it gets one, unlike a one-shot, which
    // asks once.
    if (!s.mVoice) {
      s.mVoice = AcquireVoice();
      s.mVoiceGeneration = -1;
    }
    if (s.mVoice) {
      if (s.mVoiceGeneration != s.mGeneration) {
        // OpenAL does not allow the buffer of a playing or paused source to be changed, so the
        // voice is stopped first.
        gAl.alSourceStop(s.mVoice);
        gAl.alSourcei(s.mVoice, AL_BUFFER, ALint(BufferFor(*s.mPlayingClip)));
        // Starts where the clock stands: a loop that waited 3 s for a free voice comes in at 3 s,
        // as if it had been sounding.
        gAl.alSourcef(s.mVoice, AL_SEC_OFFSET, float(s.mTime));
        ConfigureVoice(s.mVoice, s, volume);
        gAl.alSourcei(s.mVoice, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        gAl.alSourcePlay(s.mVoice);
        s.mVoiceGeneration = s.mGeneration;
        s.mVoicePaused = false;
      } else {
        ConfigureVoice(s.mVoice, s, volume);
        gAl.alSourcei(s.mVoice, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
      }
      const bool paused = s.mState == AudioSource::State::Paused;
      // Runs after a restart too, so Play followed by Pause in the same frame starts the voice and
      // then holds it.
      if (paused != s.mVoicePaused) {
        if (paused) gAl.alSourcePause(s.mVoice);
        else gAl.alSourcePlay(s.mVoice);
        s.mVoicePaused = paused;
      }
    }
  }
  for (auto& shot : s.mOneShots) {
    if (!shot.tried) {
      shot.tried = true;
      shot.voice = AcquireVoice();
      if (!shot.voice) continue;  // out of voices: this one stays silent
      gAl.alSourcei(shot.voice, AL_BUFFER, ALint(BufferFor(*shot.clip)));
      gAl.alSourcei(shot.voice, AL_LOOPING, AL_FALSE);
      ConfigureVoice(shot.voice, s, volume * shot.volumeScale);
      gAl.alSourcePlay(shot.voice);
    } else if (shot.voice) {
      ConfigureVoice(shot.voice, s, volume * shot.volumeScale);
    }
  }
}

}  // namespace cc
