#include "shared/widgets/field_ink.h"

#include "core/utils/color_utils.h"

#include <QEvent>
#include <QWidget>

namespace {
// Keeps a field's ink through a later polish: a style sheet set again on the field, or on a
// widget above it, polishes the field anew and puts back the palette the field had before its
// ink was set (and a palette set above it can reach it too). The ink is laid on again right
// after, only where it was lost, so laying it on does not come back here.
class FieldInkKeeper final : public QObject {
public:
    explicit FieldInkKeeper(QWidget* field)
        : QObject(field) {
        field->installEventFilter(this);
    }

    QColor text;
    QColor hint;

    void apply(QWidget* field) const {
        QPalette palette = field->palette();
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(role, text);
        palette.setColor(QPalette::PlaceholderText, hint);
        field->setPalette(palette);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Polish && event->type() != QEvent::StyleChange &&
            event->type() != QEvent::PaletteChange)
            return false;
        auto* field = static_cast<QWidget*>(watched);
        const QPalette& now = field->palette();
        if (now.color(QPalette::Text) != text || now.color(QPalette::PlaceholderText) != hint)
            apply(field);
        return false;
    }
};

FieldInkKeeper* inkKeeperOf(QWidget* field) {
    for (QObject* child : field->children()) {
        if (auto* keeper = dynamic_cast<FieldInkKeeper*>(child))
            return keeper;
    }
    return new FieldInkKeeper(field);
}
} // namespace

void setFieldInk(QWidget* field, const QList<QColor>& grounds, const QColor& text, const QColor& hint) {
    FieldInkKeeper* keeper = inkKeeperOf(field);
    keeper->text = readableOn(grounds, text);
    keeper->hint = readableOn(grounds, hint, smallTextRatio);
    // Set even when it looks the same: the palette may show the colours without owning them.
    keeper->apply(field);
}
