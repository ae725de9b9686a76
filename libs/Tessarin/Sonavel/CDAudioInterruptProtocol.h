#pragma once
// What every switchable part of the sound package answers: mute and an
// enabled switch. Setting the value already in force changes nothing.

class CDAudioInterruptProtocol {
 public:
  virtual ~CDAudioInterruptProtocol() = default;
  virtual bool mute() const = 0;
  virtual void setMute(bool mute) = 0;
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
};

// The transport of a playable sound: each answers whether it worked.
class CDAudioTransportProtocol {
 public:
  virtual ~CDAudioTransportProtocol() = default;
  virtual bool play() = 0;
  virtual bool pause() = 0;
  virtual bool stop() = 0;
  virtual bool rewind() = 0;
};
