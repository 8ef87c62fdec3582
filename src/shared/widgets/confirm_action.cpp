#include "shared/widgets/confirm_action.h"

#include "core/utils/color_utils.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void preferSafeChoice(QPushButton* safe, std::initializer_list<QPushButton*> risky) {
    for (QPushButton* button : risky) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    safe->setAutoDefault(true);
    safe->setDefault(true);
    safe->setFocus(Qt::OtherFocusReason);
}

bool confirmAction(QWidget* parent, const QString& heading, const QString& message, const QString& keepText,
                   const QString& actionText) {
    QDialog dialog(parent);
    dialog.setWindowTitle(heading);
    auto* column = new QVBoxLayout(&dialog);
    auto* title = new QLabel(heading, &dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* text = new QLabel(message, &dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(text);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* keep = buttons->addButton(keepText, QDialogButtonBox::RejectRole);
    QPushButton* action = buttons->addButton(actionText, QDialogButtonBox::AcceptRole);
    // The red reads on the button's face, which the style paints in shades between the palette's
    // button colour and its light and mid tones, pressed or not.
    const QPalette& colours = dialog.palette();
    const QColor shades[] = {colours.color(QPalette::Button), colours.color(QPalette::Light),
                             colours.color(QPalette::Midlight), colours.color(QPalette::Mid),
                             colours.color(QPalette::Light).lighter(125)};
    QString red = QStringLiteral("color: #D32F2F;");
    for (int pass = 0; pass < 2; ++pass) {
        for (const QColor& shade : shades)
            red = readableStyleSheet(red, shade);
    }
    action->setStyleSheet(red);
    keep->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    preferSafeChoice(keep, {action});
    return dialog.exec() == QDialog::Accepted;
}
