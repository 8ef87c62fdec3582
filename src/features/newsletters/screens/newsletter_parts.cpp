/*
 * Builds small widgets for newsletter screens: an error page, a busy page and a heading. Each
 * function creates its widget under the given parent, which then owns it, and keeps no state of
 * its own. The retry button and the heading come back without text, which the caller sets.
 */
#include "features/newsletters/screens/newsletter_parts.h"

#include "core/utils/color_utils.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace NewsletterParts {

// `retry` is written without a check, so it must point at a real pointer; the page owns the button
// stored there. Equal stretches above and below keep the group in the middle.
QWidget* errorView(const QString& text, QPushButton** retry, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("errorView"));
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* icon = new QLabel(QStringLiteral("!"), page);
    icon->setObjectName(QStringLiteral("errorIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(48, 48);
    const QColor red(0xD3, 0x2F, 0x2F);
    // A 24px radius on the fixed 48px square draws a circle, so the two sizes change together.
    icon->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 24px; "
                                       "font-size: 28px; font-weight: bold; }")
                            .arg(red.name(), readableOn(red, Qt::white, 3.0).name()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* label = new QLabel(text, page);
    label->setObjectName(QStringLiteral("errorText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    auto* button = new QPushButton(page);
    button->setObjectName(QStringLiteral("retry"));
    button->setAutoDefault(true);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    *retry = button;
    return page;
}

QWidget* loadingView(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("loadingView"));
    auto* column = new QVBoxLayout(page);
    auto* bar = new QProgressBar(page);
    // A range of 0 to 0 puts QProgressBar into its endless busy animation.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 6);
    column->addWidget(bar, 0, Qt::AlignCenter);
    return page;
}

QLabel* heading(QWidget* parent) {
    auto* label = new QLabel(parent);
    // font() returns a copy, so nothing changes on the label until setFont().
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(20);
    label->setFont(font);
    return label;
}

} // namespace NewsletterParts
