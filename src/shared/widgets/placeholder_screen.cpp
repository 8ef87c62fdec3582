/*
 * Shows a centred name, a dimmed detail text and a back button that pops the navigator found from
 * this widget.
 */
#include "shared/widgets/placeholder_screen.h"

#include "core/router/ui/root_navigator.h"
#include "i18n/locale_settings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString& name, const QString& detail, QWidget* parent)
    : QWidget(parent)
    , _name(name) {
    setObjectName(QStringLiteral("PlaceholderScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);

    auto* title = new QLabel(name, this);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    // The size is relative to the label's own font: 10 points become 16.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);

    auto* where = new QLabel(detail, this);
    where->setTextFormat(Qt::PlainText);
    where->setAlignment(Qt::AlignCenter);
    where->setWordWrap(true);
    where->setEnabled(false);
    layout->addWidget(where);

    auto* back = new QPushButton(QStringLiteral("←"), this);
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setToolTip(t().tooltipBack());
    // The navigator is looked up at the click rather than kept, and without one the click does
    // nothing.
    connect(back, &QPushButton::clicked, this, [this] {
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->pop();
    });
    layout->addWidget(back, 0, Qt::AlignHCenter);
    _back = back;
    layout->addStretch(1);
}

void PlaceholderScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Asked again at each show, since whether there is a page to go back to can differ from one
    // show to the next. The callback runs last, when the button is already settled.
    const RootNavigator* navigator = RootNavigator::of(this);
    _back->setVisible(navigator && navigator->canPop());
    if (_onShown)
        _onShown();
}
