#include "shared/widgets/frame_texts.h"

QString FrameTexts::cancel() {
    return QStringLiteral("Cancel");
}

QString FrameTexts::select() {
    return QStringLiteral("Select");
}

QString FrameTexts::pickColour() {
    return QStringLiteral("Pick a colour");
}
