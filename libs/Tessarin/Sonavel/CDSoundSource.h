#pragma once
// A handle on one OpenAL source that the engine has locked for its holder:
// the engine's choice of sources passes it by until the handle is destroyed.
// Created only by CDSoundEngine::soundSourceForSound.

#include <AL/al.h>

#include "CDAudioInterruptProtocol.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"

class CDSoundEngine;

class CDSoundSource : public platform::Object, public CDAudioTransportProtocol, public CDAudioInterruptProtocol {
 public:
  OBJECT_DECLARE_CLASS(CDSoundSource)

  // `engine` is not retained: the engine lends the source.
  CDSoundSource(ALuint theSourceId, int index, CDSoundEngine* engine);

  float pitch();
  void setPitch(float pitch);
  float gain();
  void setGain(float gain);
  float pan();
  void setPan(float pan);
  bool looping();
  void setLooping(bool looping);
  bool isPlaying();
  int soundId() const { return soundId_; }
  // Attaches another sound's buffer (a playing source is stopped first).
  void setSoundId(int soundId);
  float durationInSeconds();
  int lastError() const { return lastError_; }

  bool play() override;
  bool pause() override;
  bool stop() override;
  bool rewind() override;

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  ALuint sourceId() const { return sourceId_; }
  unsigned int sourceIndex() const { return sourceIndex_; }
  // The engine records the sound it attached.
  void soundIdAttached(int soundId) { soundId_ = soundId; }
  // The engine is being destroyed: its sources forget it.
  static void engineGone(CDSoundEngine* engine);

 protected:
  ~CDSoundSource() override;

 private:
  int lastError_ = AL_NO_ERROR;
  ALuint sourceId_;
  unsigned int sourceIndex_;
  CDSoundEngine* engine_;  // not owned
  int soundId_ = 0;
  float preMuteGain_ = 1.0f;
  bool enabled_ = true;
  bool mute_ = false;
};
