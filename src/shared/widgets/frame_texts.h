#pragma once

#include <QString>

// The interface texts the shared components show, in the current language.
namespace FrameTexts {
QString cancel();
QString select();
QString pickColour();
} // namespace FrameTexts
