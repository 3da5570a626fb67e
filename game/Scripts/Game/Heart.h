#pragma once
// The HUD's life points: the number in ObjectsGL::_Lifes, refreshed every frame. Below kLowLifes
// the heart, its panel and its number turn red and beat, with a heartbeat sound on each beat.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class Heart : public cc::Component {
 public:
  cc::Ref<cc::ui::Text> _TextHeart;  // shows the life points
  cc::Ref<cc::ui::Image> _Icon;      // the heart icon
  cc::Ref<cc::AudioSource> _Beat;    // plays the heartbeat

  static constexpr int kLowLifes = 35;        // below this the heart beats
  static constexpr float kBeatPeriod = 0.8f;  // seconds between beats

  void Update() override;

  bool Beating() const { return mBeating; }

 private:
  bool mBeating = false;
  bool mHaveColour = false;
  cc::Color mColour{1.0f};       // the icon's, panel's and text's own colours, put back above kLowLifes
  cc::Color mPanelColour{1.0f};
  cc::Color mTextColour{1.0f};
  float mSinceBeat = kBeatPeriod;
};
