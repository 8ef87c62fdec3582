#include "app/shell/sync_clash_list.h"

#include "core/sync/sync_status_text.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/dialog_heading.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// A replaced value may be gone from every device: the list shows it whole, up to a length no
// field a user sets comes near.
constexpr int kValueShown = 4000;

// A quoted text in its own direction, whatever the interface's: a Latin title in an Arabic list
// keeps its quotation marks around it and a colour its "#" in front.
QString isolated(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

// "Workspace “Home”": the kind in the interface's language, the title in its own direction.
QString recordName(const SyncRecordName& record) {
    const QString kind = SyncStatusText::kindName(record.model);
    return record.title.isEmpty()
               ? kind
               : kind + QLatin1Char(' ') + isolated(QStringLiteral("“") + record.title + QStringLiteral("”"));
}
} // namespace

SyncClashList::SyncClashList(const QList<FieldConflict>& clashes, QWidget* parent)
    : QDialog(parent)
    , _table(new QTableWidget(int(clashes.size()), 4, this)) {
    const Translations& texts = t();
    setObjectName(QStringLiteral("syncClashList"));
    setWindowTitle(texts.syncClashListTitle());
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(dialogHeading(texts.syncClashListTitle(), this));

    _table->setObjectName(QStringLiteral("syncClashTable"));
    _table->setAccessibleName(texts.syncClashListTitle());
    _table->setHorizontalHeaderLabels({texts.syncClashRecord(), texts.syncClashField(),
                                       texts.syncClashKeptHere(), texts.syncClashReplaced()});
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setWordWrap(true);
    _table->setTextElideMode(Qt::ElideNone);
    _table->verticalHeader()->hide();
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A heading longer than its column (a long language) goes on two lines instead of being cut.
    _table->horizontalHeader()->setDefaultAlignment(
        Qt::Alignment(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap));
    // Rows grow with their wrapped text, also when the dialog is resized.
    _table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int row = 0; row < clashes.size(); ++row) {
        const FieldConflict& clash = clashes.at(row);
        const QStringList cells{recordName(clash.record), SyncStatusText::fieldName(clash.field),
                                isolated(SyncStatusText::fieldValue(clash.field, clash.mine, kValueShown)),
                                isolated(SyncStatusText::fieldValue(clash.field, clash.theirs, kValueShown))};
        for (int cell = 0; cell < cells.size(); ++cell) {
            auto* item = new QTableWidgetItem(cells.at(cell));
            item->setTextAlignment(Qt::AlignLeading | Qt::AlignTop);
            _table->setItem(row, cell, item);
        }
    }
    column->addWidget(_table, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(texts.close());
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(880, 460);
}
