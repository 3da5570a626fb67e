/*
 * Each frame writes the life count to the label, then either puts the stored colours back or
 * advances a timer whose value drives both the sound and the red tint. The colours are stored
 * ahead of the first tint, and that order matters.
 */
#include "Heart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/Registration.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(Heart, cc::Component) {
  t.Field("_TextHeart", &Heart::_TextHeart);
  t.Field("_Icon", &Heart::_Icon);
  t.Field("_Beat", &Heart::_Beat);
  t.Property<bool>("_Beating", [](const Heart& h) { return h.Beating(); }, [](Heart&, const bool&) {});
}

void Heart::Update() {
  if (ui::Text* text = _TextHeart.Get()) text->text = std::to_string(ObjectsGL::_Lifes);
  ui::Image* icon = _Icon.Get();
  ui::Image* panel = GetComponent<ui::Image>();
  ui::Text* text = _TextHeart.Get();
  // Taken once only: a later read could pick up the pulsing red and make it the resting colour.
  if (!mHaveColour) {
    if (icon) mColour = icon->color;
    if (panel) mPanelColour = panel->color;
    if (text) mTextColour = text->color;
    mHaveColour = true;
  }
  // Zero is not low, so 34 down to 1 beats while 35 and 0 do not.
  const bool low = ObjectsGL::_Lifes > 0 && ObjectsGL::_Lifes < kLowLifes;
  if (low && !mBeating) mSinceBeat = kBeatPeriod;  // the first beat at once
  mBeating = low;
  if (!low) {
    if (icon) icon->color = mColour;
    if (panel) panel->color = mPanelColour;
    if (text) text->color = mTextColour;
    return;
  }
  mSinceBeat += Time::deltaTime;
  if (mSinceBeat >= kBeatPeriod) {
    mSinceBeat = 0.0f;
    if (AudioSource* beat = _Beat.Get()) beat->PlayOneShot("heartbeat");
  }
  // Bright red on the beat, fading to a darker red until the next.
  const float pulse = std::exp(-mSinceBeat / 0.18f);
  // pulse is 1 on the beat and about 0.01 after 0.8 s, so red falls from 1.0 to about 0.75.
  if (icon) icon->color = Color(0.75f + 0.25f * pulse, 0.05f + 0.35f * pulse, 0.05f + 0.35f * pulse, 1.0f);
  if (panel) panel->color = Color(0.45f + 0.35f * pulse, 0.04f, 0.04f, std::max(mPanelColour.a, 0.85f));
  if (text) text->color = Color(1.0f, 0.55f + 0.45f * pulse, 0.55f + 0.45f * pulse, 1.0f);
}
