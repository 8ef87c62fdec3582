/*
 * Builds a centred column of title, error text and home button, kept in the middle by equal
 * stretches above and below.
 */
#include "core/router/ui/router_error_page.h"

#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "i18n/locale_settings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RouterErrorPage::RouterErrorPage(const QString& error, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("routerErrorPage"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* title = new QLabel(t().routeNotFound(), this);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    // The location comes from a link or another device: plain text only.
    auto* detail = new QLabel(error, this);
    detail->setTextFormat(Qt::PlainText);
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    // Disabling the label greys it, so the detail reads as secondary to the title.
    detail->setEnabled(false);
    column->addWidget(detail);
    auto* home = new QPushButton(t().home(), this);
    home->setObjectName(QStringLiteral("routerErrorHome"));
    home->setCursor(Qt::PointingHandCursor);
    // The navigator is looked up at the click, through the parents the page has by then; outside
    // one the button does nothing. go() runs with its default, so pages with unkept work are asked
    // first.
    connect(home, &QPushButton::clicked, this, [this] {
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->go(RoutePaths::workspaces);
    });
    column->addWidget(home, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
