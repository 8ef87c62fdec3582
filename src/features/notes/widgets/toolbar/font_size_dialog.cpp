/*
 * Lets the user choose a size on a slider or by typing it, and holds the choice in _pending until
 * the dialog closes. Slider and field each write _pending and the label, then update the other
 * with its signals blocked, so one edit runs one handler. Accepting or rejecting only closes the
 * dialog; the caller reads pendingSize().
 */
#include "features/notes/widgets/toolbar/font_size_dialog.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

FontSizeDialog::FontSizeDialog(double size, QWidget* parent)
    : QDialog(parent)
    , _pending(size)
    , _slider(new QSlider(Qt::Horizontal, this))
    , _field(new QLineEdit(this)) {
    setWindowTitle(t().fontSize());
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(t().fontSize(), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    column->addWidget(title);
    auto* sliderRow = new QHBoxLayout;
    auto* sliderLabel = new QLabel(QString::number(qRound(size)), this);
    _slider->setRange(8, 72);
    _slider->setSingleStep(1);
    // The slider takes whole steps only, so int() drops the fraction: 20.7 puts it at 20 while the
    // label shows 21. The handlers are connected further down, so this call leaves _pending at the
    // exact size passed in.
    _slider->setValue(qBound(8, int(size), 72));
    _slider->setAccessibleName(t().fontSize());
    sliderRow->addWidget(_slider, 1);
    sliderRow->addWidget(sliderLabel);
    column->addLayout(sliderRow);
    auto* fieldRow = new QHBoxLayout;
    auto* fieldLabel = new QLabel(t().customSize(), this);
    _field->setText(QString::number(qRound(size)));
    _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _field->setAccessibleName(t().customSize());
    fieldLabel->setBuddy(_field);
    fieldRow->addWidget(fieldLabel);
    fieldRow->addWidget(_field, 1);
    fieldRow->addWidget(new QLabel(QStringLiteral("px"), this));
    column->addLayout(fieldRow);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(t().cancel(), QDialogButtonBox::RejectRole);
    _apply = buttons->addButton(t().apply(), QDialogButtonBox::AcceptRole);
    _apply->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    connect(_slider, &QSlider::valueChanged, this, [this, sliderLabel](int value) {
        _pending = value;
        sliderLabel->setText(QString::number(value));
        // Without the blocker, setText would run the field's handler and write _pending a second
        // time.
        const QSignalBlocker block(_field);
        _field->setText(QString::number(value));
    });
    connect(_field, &QLineEdit::textChanged, this, [this, sliderLabel](const QString& text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        // Text that is no number or lies outside the range leaves the last good size in place.
        // Typing "24" passes through "2", which is ignored, and then "24", which is taken.
        if (!ok || value < 8 || value > 72)
            return;
        _pending = value;
        sliderLabel->setText(QString::number(qRound(value)));
        // For "20.5" the slider moves to 20. Unblocked, its handler would set _pending to 20 and
        // rewrite the text under the user's cursor.
        const QSignalBlocker block(_slider);
        _slider->setValue(int(value));
    });
}
