/*
 * Runs the menu as three coroutines. Start launches two side by side, the delayed reveal of the
 * menu body and the network probe; the start button launches the third, which loads the next
 * scene. Start also leaves the canvas object in ObjectsGL, where the start sequence picks it up
 * for its loading overlay. The probe's result goes to the shared ObjectsGL::_Internet flag, which
 * TaskController reads.
 */
#include "ControllerMain.h"

#include <string>

#include "engine/core/Config.h"
#include "engine/core/Registration.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/HttpProbe.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/LoadingAD.h"
#include "Scripts/Game/Setup.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"
#include "engine/core/World.h"

using namespace cc;

CC_REGISTER_COMPONENT(ControllerMain, cc::Component) {
  t.Field("_PodMenu", &ControllerMain::_PodMenu);
  t.Field("_Admob", &ControllerMain::_Admob);
  t.Field("_OtherAds", &ControllerMain::_OtherAds);
  t.Field("_TextVersion", &ControllerMain::_TextVersion);
  t.Field("_TextStart", &ControllerMain::_TextStart);
  t.Field("_Canvas", &ControllerMain::_Canvas);
  t.Handler("_StartGame", &ControllerMain::_StartGame);
}

std::string ControllerMain::VersionLabel(bool online) {
  return "Ver. " + std::string(AppServices::Version()) + (online ? " @" : " #");
}

void ControllerMain::Start() {
  Setup::LoadVolumes();
  // Entry 12 is read only when the table reaches that far; otherwise the label keeps the text it
  // had.
  if (ui::Text* text = _TextStart.Get(); text && Perevod::_T.size() > 12) text->text = Perevod::_T[12];
  if (SceneObject* menu = _PodMenu.Get()) menu->SetActive(false);
  StartCoroutine(_ShowMenu());
  StartCoroutine(GetRequest(Config::Get("probe-url")));
  if (ui::Canvas* canvas = _Canvas.Get()) ObjectsGL::_Canvas = &canvas->Object();
}

Coroutine ControllerMain::_ShowMenu() {
  co_await WaitForSeconds(kMenuDelay);
  if (SceneObject* menu = _PodMenu.Get()) menu->SetActive(true);
}

Coroutine ControllerMain::GetRequest(std::string url) {
  // The probe lives in this sequence: leaving the menu ends the sequence and abandons the request,
  // so an unfinished probe records nothing.
  HttpProbe probe;
  probe.Start(url);
  // This poll before the loop lets a probe that has already finished go on without waiting a
  // frame.
  probe.Poll();
  while (probe.State() == HttpProbeState::Running) {
    co_await NextFrame{};
    probe.Poll();
  }
  const bool online = !probe.TransportError();
  ObjectsGL::_Internet = online;
  if (ui::Text* text = _TextVersion.Get()) text->text = VersionLabel(online);
  if (online) {
    if (SceneObject* ads = _Admob.Get()) ads->SetActive(true);
    if (SceneObject* ads = _OtherAds.Get()) ads->SetActive(true);
  }
}

void ControllerMain::_StartGame() { StartCoroutine(_StartGameCor()); }

Coroutine ControllerMain::_StartGameCor() {
  LoadingAD::Show(ObjectsGL::_Canvas.Get());
  // Together the two waits put 1.1 s between the overlay and the scene load.
  co_await WaitForSeconds(kStartPause);
  co_await WaitForSeconds(kStartLoading);
  GetWorld().LoadScene(std::string(Catalogue::Scenes::Task));
}
