#pragma once

#include <QProxyStyle>

// The toolkit's own style (Fusion), with the icons of the toolkit dialogs the program opens (the
// file dialog's arrows, its new-folder and view buttons) drawn as the application's line glyphs
// in the palette's text colour, made to read on the dialog and on the buttons' faces. The
// toolkit's pictures for them keep their own colours (a green arrow, a grey disc), which read on
// no palette in particular.
class ToolkitStyle final : public QProxyStyle {
    Q_OBJECT

public:
    ToolkitStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
