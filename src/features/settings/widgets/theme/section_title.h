#pragma once

#include "shared/widgets/plain_text_label.h"

// A heading of the theme page: 18 pixels, bold, in the page's text colour.
class SectionTitle final : public PlainTextLabel {
    Q_OBJECT

public:
    SectionTitle(const QString& title, const QColor& color, QWidget* parent = nullptr);
};
