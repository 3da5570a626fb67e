/*
 * Holds back the body of a panel with a countdown: Start hides the body, and Update shows it when
 * the time is used up.
 */
#include "PanelWin.h"

#include <string>

#include "engine/core/Config.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/AppServices.h"
#include "Scripts/Catalogue.h"

using namespace cc;

CC_REGISTER_COMPONENT(PanelWin, cc::Component) {
  t.Field("_PodPanel", &PanelWin::_PodPanel);
  t.Field("_TimerLeft", &PanelWin::_TimerLeft);
  t.Handler("_RateGame", &PanelWin::_RateGame);
  t.Handler("_GoHome", &PanelWin::_GoHome);
}

void PanelWin::Start() {
  if (SceneObject* body = _PodPanel.Get()) body->SetActive(false);
}

void PanelWin::Update() {
  // The timer is not reset and keeps falling below zero, so the test below stays true once met; at
  // 0.1 s a frame, 5 s take about 50 updates.
  _TimerLeft -= Time::deltaTime;
  // Once shown, the body is kept shown every frame.
  if (_TimerLeft <= 0.0f)
    if (SceneObject* body = _PodPanel.Get()) body->SetActive(true);
}

void PanelWin::_RateGame() { AppServices::OpenURL(Config::Get("store-url")); }

void PanelWin::_GoHome() { GetWorld().LoadScene(std::string(Catalogue::Scenes::Main)); }
