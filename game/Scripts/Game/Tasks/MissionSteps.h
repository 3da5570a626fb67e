#pragma once
// The steps the mission code shares: popups, the stage watcher, the phone's re-arming, the stage
// advance with its save, the guidance arrow, and the goal points of the stages.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace MissionSteps {

/// Goal points of the stages that have one (world metres).
inline constexpr cc::Vec3 kGoalStage0{11.87822f, 0.300065f, 11.31f};
inline constexpr cc::Vec3 kGoalStage1{-205.2959f, 0.299962f, -208.6432f};
inline constexpr cc::Vec3 kGoalStage3{-103.62f, 0.150049f, 14.43f};
inline constexpr cc::Vec3 kGoalStage4{-38.97f, 0.17f, -320.87f};

/// The arrow goal the phone's cue gives for `stage`, or none (stages 2 and 5, and out of range).
std::optional<cc::Vec3> CueGoal(int stage);
/// True for the stages whose cue places a watcher (1 to 3).
bool CueHasWatcher(int stage);

/// Localised text `index`; empty when the table has no such entry.
std::string Text(int index);
/// The briefing of the current stage (the text of its mission row); empty when there is no row.
std::string CurrentBriefing();

/// Sets `_MessageText` and creates a plain ("UI/Message") or phone ("UI/MessagePhone") popup.
void ShowMessage(const std::string& text, bool phone);
/// Destroys the watcher in `_TaskUpdate` when it is live and places the one of the current stage.
void ReplaceWatcher();
/// The phone fires again 10 s from now, with the cue of the stage current then.
void RearmPhone();
/// Sets `_TaskID` to `stage` and saves it under "_TaskID".
void AdvanceTo(int stage);
/// Replaces the guidance arrow with a new one aimed at `point`.
void ShowArrow(const cc::Vec3& point);
/// Deactivates and destroys `object` (gone at the end of the frame); null does nothing.
void Remove(cc::SceneObject* object);
/// Deactivates and destroys the component's own object.
inline void RemoveSelf(cc::Component& self) { Remove(&self.Object()); }

}  // namespace MissionSteps
