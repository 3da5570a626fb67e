#pragma once
// A sign in the 3D world (hospital, store, weapons) that shows one localised text.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/WorldLabel.h"

class Text3Dworld : public cc::Component {
 public:
  cc::Ref<cc::WorldLabel> _Label;  // where the text is shown; the label on this object when unset
  int _TextId = 0;                 // index into Perevod::_T

  /// Sets the label's text to localised text `_TextId` once; an index outside the table leaves
  /// the label as it is.
  void Start() override;
};
