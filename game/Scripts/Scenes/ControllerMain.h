#pragma once
// The main menu ("Main"): hides its body for the first 5 seconds, probes the network once per
// visit (ObjectsGL::_Internet and the version label's mark), and starts the game through the
// story screen.
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

class ControllerMain : public cc::Component {
 public:
  cc::ObjectRef _PodMenu;               // the menu body: hidden at start, shown after 5 s
  cc::ObjectRef _Admob;                 // first advertising object, activated when online
  cc::ObjectRef _OtherAds;              // second advertising object, activated when online
  cc::Ref<cc::ui::Text> _TextVersion;   // the version label
  cc::Ref<cc::ui::Text> _TextStart;     // label of the start button
  cc::Ref<cc::ui::Canvas> _Canvas;      // the menu's UI root; becomes ObjectsGL::_Canvas

  static constexpr double kMenuDelay = 5.0;     // seconds before the menu body shows
  static constexpr double kStartPause = 0.1;    // first wait of the start sequence, seconds
  static constexpr double kStartLoading = 1.0;  // second wait of the start sequence, seconds

  void Start() override;
  /// Start button: runs the start sequence.
  void _StartGame();

  /// "Ver. <version> @" when online, "Ver. <version> #" when not.
  static std::string VersionLabel(bool online);

 private:
  cc::Coroutine _ShowMenu();
  /// Sends one GET to `url` and polls it once per frame until it has finished.
  cc::Coroutine GetRequest(std::string url);
  cc::Coroutine _StartGameCor();
};
