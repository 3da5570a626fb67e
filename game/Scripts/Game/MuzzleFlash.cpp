/*
 * Flash starts a countdown and scales the object up; Update runs the time down and shrinks it
 * again. Visibility is a matter of scale alone.
 */
#include "Scripts/Game/MuzzleFlash.h"

#include "engine/core/Registration.h"
#include "engine/core/Time.h"

using namespace cc;

CC_REGISTER_COMPONENT(MuzzleFlash, cc::Component) {
  t.Field("showTime", &MuzzleFlash::showTime);
  t.Field("size", &MuzzleFlash::size);
  t.Handler("Flash", &MuzzleFlash::Flash);
}

// A flash fired before Start stays visible, because its time is already running.
void MuzzleFlash::Start() { Show(mTimeLeft > 0.0f); }

void MuzzleFlash::Update() {
  if (mTimeLeft <= 0.0f) return;
  // Shown for at least the frame after the shot, however long that frame takes.
  if (mFresh) {
    mFresh = false;
    return;
  }
  mTimeLeft -= Time::deltaTime;
  if (mTimeLeft <= 0.0f) Show(false);
}

void MuzzleFlash::Flash() {
  mTimeLeft = showTime;
  mFresh = true;
  // Cycles through 22.5, 45, 67.5 and 0 degrees.
  mTurn = (mTurn + 1) % 4;
  GetTransform().SetLocalEulerAngles(Vec3(0.0f, 0.0f, 22.5f * float(mTurn)));
  Show(true);
}

void MuzzleFlash::Show(bool visible) { GetTransform().SetLocalScale(Vec3(visible ? size : 0.0001f)); }
