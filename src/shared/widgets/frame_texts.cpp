/*
 * Hands out three interface texts, each fetched anew from t() whenever it is called.
 */
#include "shared/widgets/frame_texts.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

QString FrameTexts::cancel() {
    return t().cancel();
}

QString FrameTexts::select() {
    return t().select();
}

QString FrameTexts::pickColour() {
    return t().pickColour();
}
