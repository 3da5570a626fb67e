#include "Autoplay/BotTrail.h"

#include "Autoplay/BotMath.h"

using BotMath::Flat;
using cc::Vec3;

void BotTrail::Note(const Vec3& at, float spacing, float jump) {
  if (!mPoints.empty() && Flat(mPoints.back(), at) > jump) mPoints.clear();
  if (mPoints.empty() || Flat(mPoints.back(), at) >= spacing) mPoints.push_back(at);
}

bool BotTrail::Back(const Vec3& from, float back, Vec3& to, float near) const {
  if (mPoints.empty()) return false;
  // The nearest point, the newest of equals: a trail that crosses itself is followed back from
  // where the bot was last.
  size_t nearest = 0;
  float best = 1e30f;
  for (size_t i = 0; i < mPoints.size(); ++i) {
    const float d = Flat(mPoints[i], from);
    if (d <= best) {
      best = d;
      nearest = i;
    }
  }
  if (best > near) return false;
  float along = Flat(from, mPoints[nearest]);
  size_t i = nearest;
  while (i > 0 && along < back) {
    along += Flat(mPoints[i], mPoints[i - 1]);
    --i;
  }
  to = mPoints[i];
  return true;
}
