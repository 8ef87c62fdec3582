#pragma once

#include <QColor>

class QWidget;
class Registry;

// The colours the community pages are drawn in, from the current palette: the dark ground, the
// text on it and that text dimmed for secondary lines.
struct CommunityPageColors {
    QColor background;
    QColor text;
    QColor dim;

    static CommunityPageColors current(Registry& registry);
    // Gives the page its ground and text colour.
    void applyTo(QWidget* page) const;
};
