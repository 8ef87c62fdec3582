/*
 * Builds the header row of a page, with a back button whose click hands the page to
 * EditorSupport::navigateBack.
 */
#include "shared/widgets/page_back_button.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/settings_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

RoundBackButton* makePageBackButton(QWidget* page, QWidget* header) {
    auto* back = new RoundBackButton(header);
    back->setAccessibleName(t().tooltipBack());
    back->setToolTip(t().tooltipBack());
    // With the page as the connection's context, the connection ends when the page is destroyed,
    // so the lambda cannot run with a dangling pointer.
    QObject::connect(back, &QAbstractButton::clicked, page, [page] { EditorSupport::navigateBack(page); });
    return back;
}

void layOutPageHeader(QWidget* page, QWidget* header, QLabel* title, QToolButton* action) {
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->addWidget(makePageBackButton(page, header));
    row->addWidget(title, 1);
    action->setAutoRaise(true);
    action->setCursor(Qt::PointingHandCursor);
    row->addWidget(action);
}
