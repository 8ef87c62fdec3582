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
    , m_pending(size)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_field(new QLineEdit(this)) {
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
    m_slider->setRange(8, 72);
    m_slider->setSingleStep(1);
    m_slider->setValue(qBound(8, int(size), 72));
    m_slider->setAccessibleName(t().fontSize());
    sliderRow->addWidget(m_slider, 1);
    sliderRow->addWidget(sliderLabel);
    column->addLayout(sliderRow);
    auto* fieldRow = new QHBoxLayout;
    auto* fieldLabel = new QLabel(t().customSize(), this);
    m_field->setText(QString::number(qRound(size)));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setAccessibleName(t().customSize());
    fieldLabel->setBuddy(m_field);
    fieldRow->addWidget(fieldLabel);
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(new QLabel(QStringLiteral("px"), this));
    column->addLayout(fieldRow);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(t().cancel(), QDialogButtonBox::RejectRole);
    m_apply = buttons->addButton(t().apply(), QDialogButtonBox::AcceptRole);
    m_apply->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    connect(m_slider, &QSlider::valueChanged, this, [this, sliderLabel](int value) {
        m_pending = value;
        sliderLabel->setText(QString::number(value));
        const QSignalBlocker block(m_field);
        m_field->setText(QString::number(value));
    });
    connect(m_field, &QLineEdit::textChanged, this, [this, sliderLabel](const QString& text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || value < 8 || value > 72)
            return;
        m_pending = value;
        sliderLabel->setText(QString::number(qRound(value)));
        const QSignalBlocker block(m_slider);
        m_slider->setValue(int(value));
    });
}
