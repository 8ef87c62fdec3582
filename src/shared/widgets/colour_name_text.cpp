/*
 * Turns a colour into a translated word by finding its nearest named colour and picking the
 * matching text. The result is a plain string looked up at the time of the call, so a caller that
 * keeps it must ask again to have it in another language.
 */
#include "shared/widgets/colour_name_text.h"

#include "core/utils/colour_names.h"
#include "i18n/locale_settings.h"

QString colourNameText(const QColor& colour) {
    const Translations& texts = t();
    // There is no default case, so a compiler that checks enum switches can point out a name added
    // without a text here.
    switch (nearestColourName(colour)) {
    case ColourName::Black:
        return texts.colourBlack();
    case ColourName::Grey:
        return texts.colourGrey();
    case ColourName::BlueGrey:
        return texts.colourBlueGrey();
    case ColourName::White:
        return texts.colourWhite();
    case ColourName::Brown:
        return texts.colourBrown();
    case ColourName::Red:
        return texts.colourRed();
    case ColourName::DeepOrange:
        return texts.colourDeepOrange();
    case ColourName::Orange:
        return texts.colourOrange();
    case ColourName::Amber:
        return texts.colourAmber();
    case ColourName::Yellow:
        return texts.colourYellow();
    case ColourName::Lime:
        return texts.colourLime();
    case ColourName::LightGreen:
        return texts.colourLightGreen();
    case ColourName::Green:
        return texts.colourGreen();
    case ColourName::Teal:
        return texts.colourTeal();
    case ColourName::Cyan:
        return texts.colourCyan();
    case ColourName::LightBlue:
        return texts.colourLightBlue();
    case ColourName::Blue:
        return texts.colourBlue();
    case ColourName::Indigo:
        return texts.colourIndigo();
    case ColourName::DeepPurple:
        return texts.colourDeepPurple();
    case ColourName::Purple:
        return texts.colourPurple();
    case ColourName::Pink:
        return texts.colourPink();
    }
    // Reached only for a value no case handles; the colour is then given as hex without its alpha,
    // such as #2196f3.
    return colour.name(QColor::HexRgb);
}
