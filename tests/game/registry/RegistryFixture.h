/*
 * Each test starts from known static game state and from a Prefs singleton opened on a file in a
 * new temporary folder. The same reset runs again after the test, so neither values nor object
 * references carry over into whatever runs next.
 */
#pragma once
// A fresh registry and a store file of its own per test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/platform/AppServices.h"
#include "engine/platform/Prefs.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"
#include "support/TempDir.h"

namespace registry_test {

/// Puts every registry value back to what it holds at process start.
inline void ResetRegistry() {
  ObjectsGL::_MessageText.clear();
  ObjectsGL::_Lifes = 5;
  ObjectsGL::_PlayerHide = false;
  ObjectsGL::_PlayerDead = false;
  ObjectsGL::_Player.Reset();
  ObjectsGL::_FPSController.Reset();
  ObjectsGL::_TaskID = 0;
  ObjectsGL::_HandPlayer.Reset();
  ObjectsGL::_MoneyScript.Reset();
  ObjectsGL::_SpawnCarsController.Reset();
  ObjectsGL::_ArrowToTask.Reset();
  ObjectsGL::_TaskUpdate.Reset();
  ObjectsGL::_CanvasCarControll.Reset();
  ObjectsGL::_Canvas.Reset();
  ObjectsGL::_PhoneIco.Reset();
  ObjectsGL::_Internet = false;
  ObjectsGL::_Tasks.clear();
  ObjectsGL::_ItemsLibrary.clear();
  ObjectsGL::_BackPack.reset();
  ObjectsGL::_Money = 0;
  Perevod::_T.clear();
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry();
    mDir = cc::test::MakeTempDir("cc-registry");
    // A failed ASSERT here makes gtest skip the test body, yet TearDown still runs, so it has to
    // cope with a store that never opened.
    ASSERT_FALSE(mDir.empty());
    ASSERT_TRUE(cc::Prefs::Instance().Open(mDir / "prefs.sqlite3"));
  }
  void TearDown() override {
    // Closed before the folder is removed, so the file is not deleted under an open store.
    cc::Prefs::Instance().Close();
    cc::AppServices::SetLanguageOverride("");
    ResetRegistry();
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
  }
  cc::Prefs& Store() { return cc::Prefs::Instance(); }
  std::filesystem::path mDir;
};

}  // namespace registry_test
